// The maker's web address of an application can be replaced for testing: a file "hosts" in
// the folder that holds the application bundle names the address to use instead.
//
//   const appkit::HostsOverride hosts = appkit::readHostsOverride(bundle.path());
//   if (hosts.present) ...            // the application runs in test mode
//   base = hosts.address.isEmpty() ? kMakerSite : hosts.address;
#pragma once

#include <QByteArray>
#include <QString>

namespace appkit {

struct HostsOverride {
    bool present = false;  // the file exists (even when it cannot be read)
    QString address;       // its text; empty when it could not be read
};

// Reads "<folder of the bundle>/hosts".
HostsOverride readHostsOverride(const QString& bundlePath);

// The file's whole content less every trailing byte below 0x21 or from 0x80 up (the first byte
// always stays), decoded as UTF-8.
QString hostsAddress(const QByteArray& content);

}  // namespace appkit
