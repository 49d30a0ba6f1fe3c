#include "app/application.h"

int main() { return RunGame(); }
