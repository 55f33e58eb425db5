# Bullet and Box2D for the native programs: the static libraries tools/build-native-deps built
# from Debian's own sources with Debian's flags (NATIVE_DEPS, which `make game` and `make build`
# pass), or else Debian's shared libraries. Both compute the same; the static ones cost the
# program's start nothing, where the shared ones are mapped and bound at every start.
set(NATIVE_DEPS "" CACHE PATH "Prefix of the static Bullet and Box2D (tools/build-native-deps); empty: Debian's shared libraries")
set(GAME_STATIC_PHYSICS OFF)
if(NATIVE_DEPS AND EXISTS "${NATIVE_DEPS}/.done")
  set(BULLET_LIBRARIES ${NATIVE_DEPS}/lib/libBulletDynamics.a ${NATIVE_DEPS}/lib/libBulletCollision.a
    ${NATIVE_DEPS}/lib/libLinearMath.a)
  # The headers are Debian's, of the same version, as for the shared library.
  add_library(game_box2d_static STATIC IMPORTED)
  set_target_properties(game_box2d_static PROPERTIES IMPORTED_LOCATION ${NATIVE_DEPS}/lib/libbox2d.a
    INTERFACE_INCLUDE_DIRECTORIES "$<TARGET_PROPERTY:box2d::box2d,INTERFACE_INCLUDE_DIRECTORIES>"
    INTERFACE_COMPILE_DEFINITIONS "$<TARGET_PROPERTY:box2d::box2d,INTERFACE_COMPILE_DEFINITIONS>")
  set(GAME_BOX2D game_box2d_static)
  set(GAME_STATIC_PHYSICS ON)
  message(STATUS "Bullet and Box2D: static, from ${NATIVE_DEPS}")
else()
  message(STATUS "Bullet and Box2D: Debian's shared libraries (tools/build-native-deps made no static ones)")
endif()
