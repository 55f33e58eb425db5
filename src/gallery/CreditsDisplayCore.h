#pragma once
// The credits roll of both script sets: a column of pages that advances by itself, one page
// every 2.5 s of real time, rising with a cross-fade, and starts again. It steers its control
// by writing `currentValue` and draws from the glide's `smoothValue`.
#include <string>
#include <vector>

#include "gallery/DisplayCore.h"
#include "gallery/SwipeControlCore.h"

namespace gallery {

class CreditsDisplayCore : public rt::Script {
public:
    struct Options {
        TintMode tint = TintMode::White;
        // The end-of-roll test in single precision rather than double.
        bool singlePrecisionStop = false;
    };
    // Pages advance at 0.4 values per real second: 2.5 s a page.
    static constexpr double kPagesPerSecond = 0.4;
    // Past the last page by this much, nothing is drawn.
    static constexpr double kEndMarginValues = 0.9;

    std::vector<std::string> img;  // the pages' picture names, in order
    rt::Rect myRect;
    bool centerMatrixOnScreen = true;
    rt::Vec3 matrixPosition;
    float matrixAngle = 0;
    rt::Quat quat;
    // Pixel size of the pages (that of the second page).
    rt::Vec2 imgSize;

    void OnGUI() override;

protected:
    explicit CreditsDisplayCore(Options options) : options_(options) {}
    void Configure(SwipeControlCore* ctrl);

    SwipeControlCore* control_ = nullptr;

private:
    bool PastTheEnd(float s, int maxValue) const;

    Options options_;
    rt::Gui* gui_ = nullptr;
};

template <class T> void DescribeCreditsDisplay(rt::ClassInfo<T>& c) {
    c.Field("img", &CreditsDisplayCore::img);
    c.Field("myRect", &CreditsDisplayCore::myRect);
    c.Field("centerMatrixOnScreen", &CreditsDisplayCore::centerMatrixOnScreen);
    c.Field("matrixPosition", &CreditsDisplayCore::matrixPosition);
    c.Field("matrixAngle", &CreditsDisplayCore::matrixAngle);
    c.Field("imgSize", &CreditsDisplayCore::imgSize);
}

}  // namespace gallery
