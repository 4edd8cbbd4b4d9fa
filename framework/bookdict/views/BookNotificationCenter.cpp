/*
 * Creates the one shared centre on the first call and returns that same object afterwards.
 */
#include "framework/bookdict/views/BookNotificationCenter.h"

namespace bookdict {

BookNotificationCenter& BookNotificationCenter::defaultCenter() {
    static BookNotificationCenter center;
    return center;
}

}  // namespace bookdict
