/*
 * Prepares the level's vehicles in two stages. Awake fills the manager's list and shows the chosen
 * vehicle; Start disables them all and selects that same one. defaultVehicle carries the index
 * between the stages, so ShowChosen must run before ChooseVehicle. Without a manager neither stage
 * does anything.
 */
#include "vehicle/VehicleChoice.h"

#include "level/LevelHelpers.h"
#include "engine/store/Store.h"
#include "vehicle/VehicleScene.h"

RT_REGISTER(VehicleChoice) {}

void VehicleChoice::Awake() {
    auto* manager = engine().Get<rt::VehicleManager>();
    if (!manager) return;
    CollectVehicles(*manager);
    ShowChosen(*manager);
}

void VehicleChoice::Start() {
    auto* manager = engine().Get<rt::VehicleManager>();
    if (manager) ChooseVehicle(*manager);
}

void VehicleChoice::CollectVehicles(rt::VehicleManager& manager) {
    rt::SceneObject* cars = engine().FindWithTag(vehicle_scene::kCarsTag);
    if (!cars) return;
    // One entry per child, so the list always covers the whole group.
    manager.vehicles.assign(size_t(cars->childCount()), nullptr);
    // A child without vehicle physics stays as a null entry, which keeps list indices equal to
    // child indices.
    for (int i = 0; i < cars->childCount(); ++i)
        manager.vehicles[size_t(i)] = cars->GetChild(i)->GetComponent<rt::VehiclePhysics>();
    for (int i = 0; i < cars->childCount(); ++i) cars->GetChild(i)->SetActive(false);
}

void VehicleChoice::ShowChosen(rt::VehicleManager& manager) {
    // A stored choice the level has no vehicle for drives the first one, as the roster shows it.
    defaultVehicle = level::SelectedCharacter(store(), manager.vehicles.size()) - 1;
    const int count = int(manager.vehicles.size());
    // An empty slot falls back to the first vehicle; if that is empty too, none is shown.
    if (count > 0 && !manager.vehicles[size_t(defaultVehicle)]) defaultVehicle = 0;
    if (count == 0 || !manager.vehicles[size_t(defaultVehicle)]) return;
    manager.vehicles[size_t(defaultVehicle)]->object()->SetActive(true);
}

void VehicleChoice::ChooseVehicle(rt::VehicleManager& manager) {
    const int count = int(manager.vehicles.size());
    // Disabling comes first, because afterwards it would also switch off the selected vehicle.
    for (int i = 0; i < count; ++i) manager.DisableVehicle(i);
    if (count == 0 || defaultVehicle >= count || !manager.vehicles[size_t(defaultVehicle)]) return;
    manager.SelectVehicle(defaultVehicle);
}
