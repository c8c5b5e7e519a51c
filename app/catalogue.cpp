/*
 * Picks a sentence from the compiled tables by language, encoding, text and plural form.
 */
#include "catalogue.h"

namespace {

int formOf(PluralRule rule, long count)
{
    switch (rule) {
    case PluralRule::none:
        return 0;
    case PluralRule::moreThanOne:
        return count > 1 ? 1 : 0;
    case PluralRule::notOne:
        break;
    }
    return count != 1 ? 1 : 0;
}

}  // namespace

const char* words(const Voice& voice, Text text, long count)
{
    // An index outside the table falls back to language 0, English.
    const int language = voice.language >= 0 && voice.language < catalogueLanguageCount ? voice.language : 0;
    const CatalogueLanguage& speaker = catalogueLanguages[language];
    const int encoding = static_cast<int>(voice.encoding);
    const char* const* texts = speaker.texts[encoding >= 0 && encoding < 3 ? encoding : 1];
    // Each text takes two neighbouring entries: text 3 with count 2 under notOne reads entry 3 * 2
    // + 1 = 7.
    return texts[static_cast<int>(text) * 2 + formOf(speaker.plural, count)];
}
