/*
 * Keeps a UI text in step with a swipe control. Start looks up the control and the text once;
 * every Update then compares the control's value and maximum with those last shown, and rewrites
 * the text only when one differs.
 */
#include "gallery/GalleryCaption.h"

#include <algorithm>

namespace gallery {

RT_REGISTER_NAMED(GalleryCaption, GalleryGalleryCaption, "gallery.GalleryCaption") {
    c.Field("swipeCtrl", &GalleryCaption::swipeCtrl);
    c.Field("label", &GalleryCaption::label);
    c.Field("format", &GalleryCaption::format);
}

namespace {
void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement is never scanned again.
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}
}  // namespace

std::string GalleryCaption::Caption(const std::string& format, int value, int maxValue) {
    int count = std::max(maxValue, 0) + 1;
    // With maxValue 5, a value of 7 gives 6 of 6; an empty gallery, maxValue -1, still gives 1 of
    // 1.
    int n = std::clamp(value, 0, count - 1) + 1;
    std::string out = format;
    ReplaceAll(out, "{n}", std::to_string(n));
    ReplaceAll(out, "{count}", std::to_string(count));
    return out;
}

void GalleryCaption::Start() {
    rt::SceneObject* holder = swipeCtrl ? swipeCtrl : object();
    // The first component that is a swipe control wins.
    for (auto& c : holder->components())
        if (auto* s = dynamic_cast<SwipeControlCore*>(c.get())) {
            control_ = s;
            break;
        }
    text_ = (label ? label : object())->GetComponent<rt::Text>();
    Refresh();
}

void GalleryCaption::Update() { Refresh(); }

void GalleryCaption::Refresh() {
    if (!control_ || !text_) return;
    if (control_->currentValue == shownValue_ && control_->maxValue == shownMax_) return;
    shownValue_ = control_->currentValue;
    shownMax_ = control_->maxValue;
    text_->text = Caption(format, shownValue_, shownMax_);
}

}  // namespace gallery
