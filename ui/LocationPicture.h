#pragma once

#include <QPixmap>

namespace corvane {

// The main form's decoration: a globe with a handset over it, drawn for a
// square of `side` pixels on a transparent ground.
QPixmap DrawLocationPicture(int side);

}  // namespace corvane
