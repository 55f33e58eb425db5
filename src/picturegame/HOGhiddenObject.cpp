/*
 * Runs one picture from its delayed appearance to its removal. Scene start begins the appearance,
 * messages play single clips, and a tap on a target copy begins the find. Both longer steps are
 * routines, so they can wait without holding up the frame. The controller is reached by tag and
 * message alone, which keeps this code free of its type.
 */
#include "picturegame/HOGhiddenObject.h"

#include "picturegame/PictureHelpers.h"
#include "engine/core/Engine.h"

namespace picturegame {

namespace {
const int kUpdateFoundObjectsOp = rt::InternOp("UpdateFoundObjects");
// A find buzzes the phone briefly.
constexpr float kFindBuzzSeconds = 0.03f;
constexpr const char* kControllerTag = "GameController";
}  // namespace

RT_REGISTER(HOGhiddenObject) {
    c.Field("objectName", &HOGhiddenObject::objectName);
    c.Field("nameArticle", &HOGhiddenObject::nameArticle);
    c.Field("namePlural", &HOGhiddenObject::namePlural);
    c.Field("iconRotation", &HOGhiddenObject::iconRotation);
    c.Field("isHidden", &HOGhiddenObject::isHidden);
    c.Field("animationIntro", &HOGhiddenObject::animationIntro);
    c.Field("animationHint", &HOGhiddenObject::animationHint);
    c.Field("animationFind", &HOGhiddenObject::animationFind);
    c.Field("animationIcon", &HOGhiddenObject::animationIcon);
    c.Op("ObjectIntro", &HOGhiddenObject::ObjectIntro);
    c.Op("ObjectHint", &HOGhiddenObject::ObjectHint);
    c.Op("ObjectFind", &HOGhiddenObject::ObjectFind);
    c.Op("ObjectIcon", &HOGhiddenObject::ObjectIcon);
    c.Op("SetIconRotation", &HOGhiddenObject::SetIconRotation);
}

// Level creation sets animationDelay after making the copy and before its scene start, so
// the appearance waits for the start.
void HOGhiddenObject::Start() { StartRoutine(Appear()); }

void HOGhiddenObject::OnTap() { StartRoutine(Found()); }

void HOGhiddenObject::ObjectIntro() { PlayClip(object(), animationIntro); }
void HOGhiddenObject::ObjectHint() { PlayClip(object(), animationHint); }
void HOGhiddenObject::ObjectFind() { PlayClip(object(), animationFind); }
void HOGhiddenObject::ObjectIcon() { PlayClip(object(), animationIcon); }
void HOGhiddenObject::SetIconRotation() { SetRotationZ(object(), iconRotation); }

rt::Routine HOGhiddenObject::Appear() {
    // Without a delay the picture keeps its scale and the intro clip isn't played.
    if (animationDelay <= 0) co_return;
    // The scale is saved before it is zeroed, because each copy may have its own and must get
    // exactly that back.
    rt::Vec3 scale = object()->localScale();
    object()->SetLocalScale(rt::Vec3::Zero());
    co_await rt::WaitSeconds(animationDelay);
    object()->SetLocalScale(scale);
    ObjectIntro();
}

rt::Routine HOGhiddenObject::Found() {
    if (!isHidden || found_) co_return;
    // Set before the wait below, so a second tap while the find clip plays ends at the check
    // above.
    found_ = true;
    engine().Vibrate(kFindBuzzSeconds);
    // Leaving the top edge marker takes the target out of later hints and sweeps.
    object()->SetParent(nullptr);
    // The message goes out before the clip's wait, so the find counts at once and not when the
    // picture disappears.
    if (rt::SceneObject* controller = engine().FindWithTag(kControllerTag))
        controller->SendMessage(kUpdateFoundObjectsOp);
    // With no player or no assigned clip there is no wait, and the object is destroyed right away.
    if (PlayClip(object(), animationFind)) co_await rt::WaitSeconds(animationFind.length);
    engine().Destroy(object());
}

}  // namespace picturegame
