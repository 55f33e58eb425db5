#include "level/MyVehicleMenager.h"

#include "level/Keys.h"
#include "level/LevelHelpers.h"

RT_REGISTER(MyVehicleMenager) {
    c.Field("characters", &MyVehicleMenager::characters);
}

void MyVehicleMenager::Start() {
    int32_t selected = store().GetInt(keys::kSelectedBus, keys::kDefaultSelectedBus);
    for (rt::SceneObject* character : characters) level::Show(character, false);
    level::Show(level::CharacterEntry(characters, selected), true);
}
