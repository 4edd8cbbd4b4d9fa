/*
 * Initialises and destroys a recursive pthread mutex; its attribute object is needed only while
 * the mutex is being initialised.
 */
#include "engine/linguistics/VadoreCriticalSection.h"

void VadoreCriticalSection_ManualConstruct::Construct() {
    pthread_mutexattr_init(&fAttributes);
    pthread_mutexattr_settype(&fAttributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&fMutex, &fAttributes);
    pthread_mutexattr_destroy(&fAttributes);
}

void VadoreCriticalSection_ManualConstruct::Destroy() { pthread_mutex_destroy(&fMutex); }
