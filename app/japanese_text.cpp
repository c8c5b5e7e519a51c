/*
 * Picks the catalogue sentence for each of the two lines.
 */
#include "japanese_text.h"

const char* japaneseText(JapaneseLine text, const Voice& voice)
{
    return words(voice, text == JapaneseLine::recognition ? Text::recognition : Text::openFailure);
}
