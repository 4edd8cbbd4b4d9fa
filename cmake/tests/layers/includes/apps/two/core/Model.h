// Includes nothing of the tree.
#include <string>
