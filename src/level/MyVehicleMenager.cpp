/*
 * Hides the whole roster at level start, then shows the stored choice, falling back to the first
 * character when that choice has no entry.
 */
#include "level/MyVehicleMenager.h"

#include "level/Keys.h"
#include "level/LevelHelpers.h"

RT_REGISTER(MyVehicleMenager) { c.Field("characters", &MyVehicleMenager::characters); }

void MyVehicleMenager::Start() {
    int32_t selected = level::SelectedCharacter(store(), characters.size());
    for (rt::SceneObject* character : characters) level::Show(character, false);
    level::Show(level::CharacterEntry(characters, selected), true);
}
