#include "present/text/font.h"

// stand-in: the font bank comes with the text printer.
void LoadFont()
{
}
