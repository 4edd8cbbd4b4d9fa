// The working state of the semantic experts (selectional restrictions, distance and word-sense
// association) inside one ExpertContext; zero when the context is made.
#pragma once

struct SemanticExpert {
    // The distance value the selectional-restriction expert leaves for the distance expert.
    float distance = 0;
};
