// The register of the Japanese output, chosen by the user.
#pragma once

class PolitenessLevelUserOption {
public:
    enum CPVAL_POLITE { kInformal = 21, kPolite = 22, kFormal = 23 };

    CPVAL_POLITE GetPolitenessLevel() const { return fLevel; }
    void SetPolitenessLevel(CPVAL_POLITE level) { fLevel = level; }

private:
    CPVAL_POLITE fLevel = kFormal;
};
