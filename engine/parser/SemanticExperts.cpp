// The semantic experts' neutral answers: no selectional preference, no distance, no
// association. The selectional-restriction and word-sense association experts replace them.
#include "engine/parser/ScoringExperts.h"

float ExpertContext::SelResExpert(EXPERT_VIEW*, const ALLP_TOP*, const ALLP_TOP*, std::uint16_t) {
    fSemantic.distance = 0;
    return 0;
}

float ExpertContext::DistanceExpert(EXPERT_VIEW*, const ALLP_TOP*, const ALLP_TOP*, std::uint16_t) {
    return fSemantic.distance;
}

float ExpertContext::WSANExpert(EXPERT_VIEW*, const ALLP_TOP*, const ALLP_TOP*, std::uint16_t) {
    return 0;
}
