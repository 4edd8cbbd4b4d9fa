/*
 * Converts event parameters between descriptors, property list values and JSON text, with
 * PlistValue as the middle form. Text becomes a descriptor through plistFromJsonText and then
 * descriptorFromPlist; a descriptor is printed through plistFromDescriptor and then jsonText. The
 * conversions recurse through arrays, share no state and need no order of calls. Descriptor types
 * that a plain plist value cannot express are written as small dictionaries, recognised by their
 * exact set of keys.
 */
#include "platform/testing/events/EventValues.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cstdint>
#include <string>

namespace testing_events {

using messaging::Descriptor;
using platform::PlistValue;

namespace {

std::string utf8(const QString& s) { return s.toStdString(); }

PlistValue typed(const char* key, PlistValue value) {
    PlistValue dict;
    dict[key] = std::move(value);
    return dict;
}

PlistValue fromJson(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::Bool: return PlistValue(v.toBool());
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // JSON has one number type, so a round trip through int64 tells whole values apart: 12.0
        // comes back equal and becomes Integer 12, while 1.5 truncates to 1, differs and stays
        // Real, which descriptorFromPlist refuses.
        if (d == double(std::int64_t(d))) return PlistValue(std::int64_t(d));
        return PlistValue(d);
    }
    case QJsonValue::String: return PlistValue(utf8(v.toString()));
    case QJsonValue::Array: {
        platform::PlistArray items;
        for (const QJsonValue& item : v.toArray()) items.push_back(fromJson(item));
        return PlistValue(std::move(items));
    }
    case QJsonValue::Object: {
        PlistValue dict;
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) dict[utf8(it.key())] = fromJson(it.value());
        return dict;
    }
    // Null lands here, so the bare word null on a command line gives an empty string.
    default: return PlistValue(std::string());
    }
}

QJsonValue toJson(const PlistValue& v) {
    switch (v.type()) {
    case PlistValue::Type::String: return QString::fromStdString(v.string());
    case PlistValue::Type::Integer: return double(v.integer());
    case PlistValue::Type::Real: return v.real();
    case PlistValue::Type::Boolean: return v.boolean();
    // Dates and data lose their kind in this direction: fromJson would read the seconds back as a
    // number and the hex digits as a plain string.
    case PlistValue::Type::Date: return v.date().unixSeconds;
    case PlistValue::Type::Data: {
        const auto& d = v.data();
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(d.data()), qsizetype(d.size())).toHex());
    }
    case PlistValue::Type::Array: {
        QJsonArray a;
        for (const PlistValue& item : v.array()) a.append(toJson(item));
        return a;
    }
    case PlistValue::Type::Dict: {
        QJsonObject o;
        for (const auto& [key, item] : v.dict()) o.insert(QString::fromStdString(key), toJson(item));
        return o;
    }
    }
    return {};
}

// JSON with a blank after each comma and colon, as people write it.
QString spaced(const QJsonValue& v) {
    if (v.isArray()) {
        QStringList items;
        for (const QJsonValue& item : v.toArray()) items << spaced(item);
        return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    if (v.isObject()) {
        QStringList items;
        const QJsonObject o = v.toObject();
        // The key goes through spaced as a string value too, which gives it its quotes and
        // escapes.
        for (auto it = o.begin(); it != o.end(); ++it) items << spaced(it.key()) + QStringLiteral(": ") + spaced(it.value());
        return QLatin1Char('{') + items.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    // A scalar: written inside an array by QJsonDocument, then taken out again.
    const QByteArray wrapped = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    // Dropping the first and last byte removes the brackets: [12] has four bytes, and mid(1, 2)
    // leaves 12.
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

}  // namespace

Descriptor descriptorFromPlist(const PlistValue& value) {
    switch (value.type()) {
    case PlistValue::Type::Integer:
        // Checked before the narrowing cast, which would turn 2147483648 into -2147483648 without
        // a sign of it.
        if (value.integer() < INT32_MIN || value.integer() > INT32_MAX)
            throw ValueError("not a 32-bit 'long': " + std::to_string(value.integer()));
        return Descriptor::integer(std::int32_t(value.integer()));
    case PlistValue::Type::Boolean: return Descriptor::integer(value.boolean() ? 1 : 0);
    case PlistValue::Type::String: return Descriptor::textFromString(QString::fromStdString(value.string()));
    case PlistValue::Type::Array: {
        QList<Descriptor> items;
        for (const PlistValue& item : value.array()) items.append(descriptorFromPlist(item));
        return Descriptor::list(items);
    }
    case PlistValue::Type::Dict: {
        // The size test lets a dictionary with a further key, such as {"utf8": "a", "x": 1}, fall
        // through to the throw below, so the extra key is reported instead of silently dropped.
        if (auto s = value.stringAt("utf8"); s && value.dict().size() == 1)
            return Descriptor::utf8(QString::fromStdString(*s));
        if (auto s = value.stringAt("file"); s && value.dict().size() == 1)
            return Descriptor::file(QString::fromStdString(*s));
        const auto type = value.stringAt("type");
        const auto hex = value.stringAt("hex");
        const auto code = type ? messaging::fourCCFromText(QString::fromStdString(*type)) : std::nullopt;
        if (code && hex && value.dict().size() == 2)
            return Descriptor::raw(*code, QByteArray::fromHex(QByteArray::fromStdString(*hex)));
        throw ValueError("not an event value: " + jsonText(value).toStdString());
    }
    default: throw ValueError("not an event value: " + jsonText(value).toStdString());
    }
}

// Writes the forms that descriptorFromPlist reads, so a recorded value can be reused in a reply
// file. A type not tested for here ends as its code and its bytes in hex.
PlistValue plistFromDescriptor(const Descriptor& value) {
    const messaging::FourCC type = value.type();
    if (type == messaging::typeLong) return PlistValue(std::int64_t(value.toInteger().value_or(0)));
    if (type == messaging::typeText) return PlistValue(utf8(value.toString()));
    if (type == messaging::typeUTF8Text) return typed("utf8", utf8(value.toString()));
    if (type == messaging::typeFileSpec) return typed("file", utf8(value.toFilePath()));
    if (type == messaging::typeList) {
        platform::PlistArray items;
        for (const Descriptor& item : value.items()) items.push_back(plistFromDescriptor(item));
        return PlistValue(std::move(items));
    }
    PlistValue raw;
    raw["type"] = utf8(messaging::fourCCText(type));
    raw["hex"] = value.bytes().toHex().toStdString();
    return raw;
}

PlistValue plistFromParameters(const messaging::AppleEvent& event) {
    PlistValue params;
    for (const auto& [key, value] : event.params) params[utf8(messaging::fourCCText(key))] = plistFromDescriptor(value);
    return params;
}

QString jsonText(const PlistValue& value) { return spaced(toJson(value)); }

PlistValue plistFromJsonText(const QString& text) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + "]", &error);
    // The size test catches text that parses only thanks to the added brackets: 1, 2 becomes an
    // array of two and is kept as the string "1, 2", and empty text becomes [] and stays an empty
    // string.
    if (error.error != QJsonParseError::NoError || doc.array().size() != 1) return PlistValue(utf8(text));
    return fromJson(doc.array().at(0));
}

}  // namespace testing_events
