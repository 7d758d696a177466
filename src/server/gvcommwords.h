/*
 * Holds the texts about connecting to the gallery server and about the outcome of its commands.
 * Each FENNICK_TEXT entry passes the same context, GvCommWords, with a constant name and the
 * English wording, and there is no logic here.
 */
#pragma once
// Localisable texts of the gallery-server protocol.

#include "base/localize.h"

namespace GvCommWords {
// Adjacent string pieces are joined without a separator, so each piece has to carry its own
// trailing space or line break, as after "Your installation" here.
FENNICK_TEXT("GvCommWords", ERR_NO_GV_CONN,
             "A connection with Your Galvora installation can't be established.\n"
             "Please check Your settings for Kelt code, license key and link to Your installation "
             "of Galvora.\n")
FENNICK_TEXT("GvCommWords", ERR_GV_NO_ANSWER,
             "Your Galvora installation does not answer.\n"
             "Please check the link to Your installation of Galvora and the connection to the internet, "
             "or try again later.\n")
FENNICK_TEXT("GvCommWords", ERR_FROM_GV, "Error from your Galvora installation:")
FENNICK_TEXT("GvCommWords", ERR_NO_CUSTGALS_CREATED,
             "Error, no customers and galleries could be created.")
FENNICK_TEXT("GvCommWords", ERR_UPDATE_CUST_NAMES_EVENTS,
             "Error, some or all customer data can't be updated.")
FENNICK_TEXT("GvCommWords", ERR_OCCURED,
             "An error occurred during communication with Galvora on the far server.")
FENNICK_TEXT("GvCommWords", GV_CONN_SUCCESS,
             "A connection with Galvora on your remote server could successfully be established.\n")
}  // namespace GvCommWords
