// The relation between the local Japanese-to-English user dictionaries and their names on the
// translation service: one one-entry dictionary {local file name: service name} per dictionary,
// kept for the whole process (loaded, saved and kept in step with the service by the style
// synchronisation).
#pragma once

#include "platform/PropertyList.h"

#include <QString>

#include <optional>

namespace manager {

// The process-wide relation.
platform::PlistArray& gServerUDNameRelation();

// The local name and service name of one entry; nothing for an entry that is no one-entry
// dictionary of texts.
struct RelationEntry {
    QString local;
    QString service;
};
std::optional<RelationEntry> relationEntry(const platform::PlistValue& entry);
platform::PlistValue makeRelationEntry(const QString& local, const QString& service);

// "M_%04d.jud2", starting at the number of entries and counting up while a service name of
// the relation contains the candidate (letter case ignored).
QString nextServiceName(const platform::PlistArray& relation);

// The local name of the first entry whose service name is exactly `service`; nothing when none.
std::optional<QString> localNameOfService(const platform::PlistArray& relation, const QString& service);

// Removes the last entry whose local name equals `local` (letter case ignored) and answers its
// service name; a longer name that merely contains it is left alone.
std::optional<QString> removeRelationOf(platform::PlistArray& relation, const QString& local);

}  // namespace manager
