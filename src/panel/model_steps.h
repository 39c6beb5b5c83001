#pragma once

#include "panel/programming_image.h"

// The model steps of release-5.1 programming data, only upward: 701 to 702,
// 702 to 703, 703 to 704. Model indexes as the panel tables number them
// (0 = 702, 1 = 703, 2 = 704, 3 = 701).

// The model a model step takes the data of `sourceModel` to, or -1 when there is none.
int nextModelUp(int sourceModel);

// One model step from `sourceModel` to the next model up. `target` holds the
// new panel's own data: what the step does not move keeps its values.
// `originModel` is the model the data first came from: its counts say how many
// codes, keys and records there are. Returns the new target image; `target`
// unchanged when the step does not exist.
ProgrammingImage convertModel(const ProgrammingImage& source, const ProgrammingImage& target, int sourceModel,
                              int originModel);
