// The engine's recursive lock. A thread that holds it may take it again, so code that calls
// back into its own object under the lock does not deadlock.
#pragma once

#include <pthread.h>

// Construct() and Destroy() are called by hand where the lock must exist before (or outlive)
// the constructors and destructors of static objects.
class VadoreCriticalSection_ManualConstruct {
public:
    void Construct();
    void Destroy();

    void Lock() { pthread_mutex_lock(&fMutex); }
    void Unlock() { pthread_mutex_unlock(&fMutex); }
    bool TryLock() { return pthread_mutex_trylock(&fMutex) == 0; }

protected:
    pthread_mutex_t fMutex;
    pthread_mutexattr_t fAttributes;
};

class VadoreCriticalSection : public VadoreCriticalSection_ManualConstruct {
public:
    VadoreCriticalSection() { Construct(); }
    ~VadoreCriticalSection() { Destroy(); }
    VadoreCriticalSection(const VadoreCriticalSection&) = delete;
    VadoreCriticalSection& operator=(const VadoreCriticalSection&) = delete;
};

// Holds the lock for the life of a scope.
class VadoreCriticalSectionLocker {
public:
    explicit VadoreCriticalSectionLocker(VadoreCriticalSection_ManualConstruct& section) : fSection(section) {
        fSection.Lock();
    }
    ~VadoreCriticalSectionLocker() { fSection.Unlock(); }
    VadoreCriticalSectionLocker(const VadoreCriticalSectionLocker&) = delete;
    VadoreCriticalSectionLocker& operator=(const VadoreCriticalSectionLocker&) = delete;

private:
    VadoreCriticalSection_ManualConstruct& fSection;
};
