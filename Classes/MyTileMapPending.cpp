// Board rules whose Parts are still to come. Each is a deliberate no-op until
// its feature lands, so the cascade can already call them in the right places.
#include "MyTileMap.h"
