// A colour as the framework's settings and parameter files hold it: red, green, blue and alpha
// from 0 to 1. Plain data, so that the core of the framework needs no drawing library; the
// views turn it into the toolkit's colour.
#pragma once

#include <algorithm>

class ZelkoColor {
public:
    ZelkoColor() = default;  // invalid: no colour
    static ZelkoColor fromRgbF(float red, float green, float blue, float alpha = 1.0f) {
        return ZelkoColor(red, green, blue, alpha);
    }
    static ZelkoColor fromRgb(int red, int green, int blue) {
        return ZelkoColor(red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f);
    }

    bool isValid() const { return valid_; }
    float redF() const { return rgba_[0]; }
    float greenF() const { return rgba_[1]; }
    float blueF() const { return rgba_[2]; }
    float alphaF() const { return rgba_[3]; }

    friend bool operator==(const ZelkoColor&, const ZelkoColor&) = default;

private:
    ZelkoColor(float r, float g, float b, float a)
        : rgba_{std::clamp(r, 0.0f, 1.0f), std::clamp(g, 0.0f, 1.0f), std::clamp(b, 0.0f, 1.0f),
                std::clamp(a, 0.0f, 1.0f)},
          valid_(true) {}

    float rgba_[4] = {0, 0, 0, 0};
    bool valid_ = false;
};
