// Event parameters written as data, for the test peers: property lists (reply files and the
// record of events a fake peer received) and JSON text (the command line of orvantide-send
// and what it prints).
//
//   value in the file or on the line     parameter
//   integer  12                          'long'
//   string   "heart"                     'TEXT' (Shift-JIS, as the suite sends text)
//   array    [1, "heart"]                'list'
//   {"utf8": "text"}                     'utf8'
//   {"file": "/path"}                    'fss ' (a file)
//   {"type": "abcd", "hex": "00ff"}      any other type, as raw bytes
//
// A boolean becomes a 'long' 1 or 0. Parameters are keyed by their four-character codes,
// "----" being the direct object.
#pragma once

#include "platform/PropertyList.h"
#include "platform/messaging/AppleEvent.h"

#include <QString>

#include <stdexcept>

namespace testing_events {

class ValueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws ValueError for a value of no form above (a real, a date, an unknown dictionary).
messaging::Descriptor descriptorFromPlist(const platform::PlistValue& value);
platform::PlistValue plistFromDescriptor(const messaging::Descriptor& value);

// Every parameter of the event, keyed by its code.
platform::PlistValue plistFromParameters(const messaging::AppleEvent& event);

// One value as JSON text on one line: [1, "heart\rcardiac\r"].
QString jsonText(const platform::PlistValue& value);
// The value of a JSON text; a text that is no JSON is taken as a string.
platform::PlistValue plistFromJsonText(const QString& text);

}  // namespace testing_events
