#pragma once
// The title screen: the dragon flies, any input starts the stage.
int UpdateTitle();
