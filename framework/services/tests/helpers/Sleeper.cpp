// A program that just keeps running for a while: an application the process tests can launch
// and then find in the process list.
#include <unistd.h>

int main() {
    for (int i = 0; i < 60; ++i) ::sleep(1);
    return 0;
}
