#include "present/text/font.h"

// The font bank comes with the text printer.
void LoadFont()
{
}
