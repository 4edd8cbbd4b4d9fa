// What the user-dictionary fuzz target does with one input: open the bytes read-only and
// writable (each on its own copy), read everything a translation reads, then add, clear and
// erase groups. A damaged file may be refused or repaired, never crash or hang. The fixtures
// the fuzzer found run through the same code in the normal tests.
#pragma once

#include "engine/dictfiles/UserDictionary.h"
#include "engine/dictfiles/tests/FuzzReader.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace udtest {

inline std::FILE* OpenCopy(const std::uint8_t* data, std::size_t size, const char* mode) {
    int fd = ::memfd_create("userdict", 0);
    if (fd < 0) return nullptr;
    if (size && ::write(fd, data, size) != ssize_t(size)) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* stream = std::fopen(("/proc/self/fd/" + std::to_string(fd)).c_str(), mode);
    ::close(fd);
    return stream;
}

template <class Body>
void Guarded(Body body) {
    try {
        body();
    } catch (const FileException&) {
    } catch (std::uint16_t) {
    } catch (const NotSupportedOnDictionary<Dictionary_EX>&) {
    }
}

inline void ExerciseUserDictionary(const std::uint8_t* data, std::size_t size) {
    for (bool writable : {false, true}) {
        std::FILE* stream = OpenCopy(data, size, writable ? "r+" : "r");
        if (!stream) continue;
        Guarded([&] {
            Dictionary_EJ_35UserDict dict(stream, writable);
            stream = nullptr;  // the dictionary owns it now
            dict.SetUseDictionaryLearningInterface(writable);
            Guarded([&] { dictfile::testing::ReadDictionary(dict); });
            if (!writable) return;
            auto* groups = dict.GetUDEntryGroupInterface();
            if (!groups) return;
            Guarded([&] {
                int n = 0;
                for (auto it = groups->GetIterator_start(); !it.IsAtEnd() && n < 200; ++it, ++n) (void)*it;
            });
            Guarded([&] {
                UDEntryGroupInfo_EX info;
                info.kind = UDEntryGroupInfo_EX::kNoun;
                info.forms[0] = "fuzz word";
                info.translation = "\x82\xA0";
                groups->CreateNew(info, false);
            });
            Guarded([&] {
                auto it = groups->GetIterator_start();
                if (!it.IsAtEnd()) {
                    groups->ClearLearningData(it);
                    groups->Erase(it);
                }
            });
            Guarded([&] { dictfile::testing::ReadDictionary(dict); });
        });
        if (stream) std::fclose(stream);
    }
}

}  // namespace udtest
