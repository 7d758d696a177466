/*
 * Declares the wording of the preferences window as named entries under the group "PrefWords". The
 * card-printing panel calls an entry like a function, as in PrefWords::LABEL_WELCOME(), when it
 * builds a control, opens the logo chooser or greys out the name field. One entry may serve
 * several places: LABEL_WELCOME captions both the business-card and the A4 welcome text, so a
 * change of wording shows in both.
 */
#pragma once
// Texts of the preferences window and of its card-printing panel.

#include "base/localize.h"

namespace PrefWords {
// The first argument repeats the name of the enclosing namespace; the second is the name callers
// use, so renaming an entry means changing its callers too.
FENNICK_TEXT("PrefWords", PREF_TITLE, "Preferences")
FENNICK_TEXT("PrefWords", LABEL_GALVORA_URL, "Link to Your Galvora installation")
FENNICK_TEXT("PrefWords", LABEL_LICENSE, "Galvora license key")
FENNICK_TEXT("PrefWords", LABEL_KELT_CODE, "Kelt-Code/Login")
FENNICK_TEXT("PrefWords", GALVORA_INTRO,
             "For balancing QR codes/passwords with existing galleries, customers of Galvora will "
             "enter connection credentials to Galvora on their remote web server here. These "
             "credentials are needed for printing QR codes too.  ")
FENNICK_TEXT("PrefWords", LABEL_TEST_CONN, "Check connectivity")
FENNICK_TEXT("PrefWords", QR_CODE_PRINTING, "QR code printing")
FENNICK_TEXT("PrefWords", LABEL_HEADING, "Heading")
FENNICK_TEXT("PrefWords", LABEL_LOGO, "Logo path (max. 5x5cm, 300dpi)")
FENNICK_TEXT("PrefWords", LABEL_ADDR_BLOCK, "Address block")
FENNICK_TEXT("PrefWords", LABEL_WELCOME, "Welcome text")
FENNICK_TEXT("PrefWords", DOLINK, "link to")
FENNICK_TEXT("PrefWords", TITLE_SELECT_LOGO, "Logo Link Path")
FENNICK_TEXT("PrefWords", TXT_SELECT_LOGO, "Select your logo, having max. 5x5cm, 300dpi, RGB")
FENNICK_TEXT("PrefWords", LABEL_GROUPNAME, "Group-/Customer\u2019s name")
FENNICK_TEXT("PrefWords", LABEL_GROUPNAME_SUB, "(= \u201EHeadline, visible in customer's area\u201C)")
FENNICK_TEXT("PrefWords", TXT_SET_BY_GALVORA, "set by Galvora")
FENNICK_TEXT("PrefWords", LABEL_GB_BCARDS, "Business cards")
FENNICK_TEXT("PrefWords", LABEL_GB_DINA4, "DIN A4 Pages")
FENNICK_TEXT("PrefWords", LABEL_BC_ONLINESHOP, "Online shop")
}  // namespace PrefWords
