// An application using another's core: against the layers.
#include "apps/two/core/Model.h"
#include "framework/services/Registry.h"
