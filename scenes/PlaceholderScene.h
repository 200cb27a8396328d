// The stand-in first scene: a slowly turning tower of rounded pieces in a colour gradient over a
// soft background, the title and a play button.
#pragma once

void BuildPlaceholderScene();
