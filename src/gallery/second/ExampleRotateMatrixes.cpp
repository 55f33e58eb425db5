/*
 * Adds to each display's angle in proportion to frame time, so a full turn takes 36 seconds at any
 * frame rate; null entries are skipped.
 */
#include "gallery/second/ExampleRotateMatrixes.h"

namespace gallery2 {

RT_REGISTER_NAMED(ExampleRotateMatrixes, Gallery2ExampleRotateMatrixes, "gallery2.ExampleRotateMatrixes") {
    c.Field("imgDs", &ExampleRotateMatrixes::imgDs);
}

void ExampleRotateMatrixes::Update() {
    for (ImageDisplay* d : imgDs)
        if (d) d->matrixAngle += time().deltaTime * kDegreesPerSecond;
}

}  // namespace gallery2
