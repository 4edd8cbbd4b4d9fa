/*
 * Keeps a process-wide list pairing local dictionary names with service names. Lookups read
 * entries through relationEntry, so malformed ones are skipped rather than treated as errors.
 */
#include "apps/manager/core/ServerUDNameRelation.h"

namespace manager {

using platform::PlistArray;
using platform::PlistValue;

PlistArray& gServerUDNameRelation() {
    // Built on first use and shared by reference, so a change is seen by every caller.
    static PlistArray relation;
    return relation;
}

std::optional<RelationEntry> relationEntry(const PlistValue& entry) {
    if (!entry.isDict() || entry.dict().size() != 1) return std::nullopt;
    const auto& [key, value] = *entry.dict().begin();
    if (!value.isString()) return std::nullopt;
    return RelationEntry{QString::fromStdString(key), QString::fromStdString(value.string())};
}

PlistValue makeRelationEntry(const QString& local, const QString& service) {
    PlistValue entry;
    entry[local.toStdString()] = PlistValue(service.toStdString());
    return entry;
}

QString nextServiceName(const PlistArray& relation) {
    auto taken = [&relation](const QString& candidate) {
        for (const PlistValue& e : relation)
            if (auto entry = relationEntry(e); entry && entry->service.contains(candidate, Qt::CaseInsensitive))
                return true;
        return false;
    };
    // Removed entries can leave the count below a number still in use, hence the search. With two
    // entries it tries "M_0002.jud2" first, then "M_0003.jud2" if that is taken.
    for (qsizetype n = qsizetype(relation.size());; ++n) {
        const QString candidate = QStringLiteral("M_%1.jud2").arg(n, 4, 10, QLatin1Char('0'));
        if (!taken(candidate)) return candidate;
    }
}

std::optional<QString> localNameOfService(const PlistArray& relation, const QString& service) {
    for (const PlistValue& e : relation)
        if (auto entry = relationEntry(e); entry && entry->service == service) return entry->local;
    return std::nullopt;
}

std::optional<QString> removeRelationOf(PlistArray& relation, const QString& local) {
    for (auto it = relation.rbegin(); it != relation.rend(); ++it) {
        auto entry = relationEntry(*it);
        if (entry && entry->local.compare(local, Qt::CaseInsensitive) == 0) {
            QString service = entry->service;
            // A reverse iterator's base is one element further on, so stepping once first makes
            // the base point at the matched entry itself.
            relation.erase(std::next(it).base());
            return service;
        }
    }
    return std::nullopt;
}

}  // namespace manager
