/*
 * Leaves Qt's own search for its platform plugin unchanged.
 */
#include "pluginfolder.h"

void usePlatformPluginBesideProgram() { }
