#pragma once
// The scrolling sky, cloud row and three ground layers.
void DrawBackground();
