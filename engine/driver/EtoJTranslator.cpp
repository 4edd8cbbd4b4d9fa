#include "engine/driver/EtoJTranslator.h"

Token EtoJTranslator::Produce() { return GetUpstreamProducer()->Produce(); }
