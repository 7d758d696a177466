/*
 * Holds the window's wording as a flat list of FENNICK_TEXT entries, each giving the group name,
 * an identifier and the English text. Code reads an entry by calling its identifier, as in
 * CGGenStrings::YES(). Entries holding %1 or %2 are templates, not finished messages: the caller
 * fills them with QString::arg before showing them. The line breaks inside the longer texts are
 * part of the message and separate its heading or paragraphs. Text that reaches a label or a check
 * box goes through CaptionText first, while the help texts are set as plain text.
 */
#pragma once
// Texts of the customers-and-galleries window, its tabs, the names dialog and
// the password-list spreadsheet.

#include "base/localize.h"

namespace CGGenStrings {
// The doubled ampersand is caption notation for one visible "&"; a place that shows its text
// literally needs it reduced first. In the templates further down, the numbers of the markers
// carry the meaning, not their position: QString::arg replaces the lowest-numbered marker first.
// PARTLY_CREATED is filled with the created count and then the requested count, so 3 and 10 give
// "Only 3 of 10 customers and galleries were created." A reworded text may move %1 and %2 around,
// but swapping their numbers would exchange the two counts without any error.
FENNICK_TEXT("CGGenStrings", HEADLINE, "Create multiple customers && galleries")
FENNICK_TEXT("CGGenStrings", APPLICATION, "Application")
FENNICK_TEXT("CGGenStrings", GROUPPREFIX, "Name-prefix for groups")
FENNICK_TEXT("CGGenStrings", GENPASSWORDS, "Generate gallery passwords ?")
FENNICK_TEXT("CGGenStrings", GENGROUPGAL, "Create one group gall. for each group?")
FENNICK_TEXT("CGGenStrings", NUMCUSTS, "Number of groups (=customers)")
FENNICK_TEXT("CGGenStrings", NUMGALS, "Number of galleries per group")
FENNICK_TEXT("CGGenStrings", YES, "yes")
FENNICK_TEXT("CGGenStrings", CREATECUSTGAL, "create customers/galleries")
FENNICK_TEXT("CGGenStrings", OUTPASSLIST, "Password list output")
FENNICK_TEXT("CGGenStrings", CUSTOMER, "Customer")
FENNICK_TEXT("CGGenStrings", PASSWORD, "Password")
FENNICK_TEXT("CGGenStrings", GROUPNAME, "Group-/customer\u2019s name")
FENNICK_TEXT("CGGenStrings", ERR_MUST_CREATE_CUSTOMER,
             "Error:\nTo create galleries, you must create one customer at least.")
FENNICK_TEXT("CGGenStrings", CUSTGALS_SUCCESS, "Customers and galleries were successfully created.")
FENNICK_TEXT("CGGenStrings", ERR_IN_REPLY_AFTER_CREATION,
             "Error:\nIt is possible, that customers and galleries have been created on the server. "
             "But, server's response has errors. Please check the situation in admin section of "
             "Galvora.")
FENNICK_TEXT("CGGenStrings", PDF_OUT_CUSTOMER_NOS, "Customer numbers (like 1,2,3 or 1-3):")
FENNICK_TEXT("CGGenStrings", PDF_OUT_INTRO,
             "Please select or enter from the following drop down box a range of group/customer "
             "numbers. Then click \u201Agenerate PDF' or \u201Agenerate Excel\u2019 to create a list "
             "as PDF or Excel table with galleries and passwords.")
FENNICK_TEXT("CGGenStrings", PDF_OUT_GENERATE, "generate PDF")
FENNICK_TEXT("CGGenStrings", ERR_PDF_OUT_NO_SUCH_NOS,
             "Customers with the following numbers don't exist. The numbers are removed. Generate "
             "your output again. Customers\u2019 Nos:")
FENNICK_TEXT("CGGenStrings", PDF_OUT_HEADLINE, "PDF/Excel Output")
FENNICK_TEXT("CGGenStrings", HEAD_NAME_EDITABLE, "Group names are editable now.")
FENNICK_TEXT("CGGenStrings", HELP_APPID,
             "The application title will be set as a property of each gallery created here. It will "
             "be visible  in the administrative part of Galvora and there in the list of customers "
             "and galleries. It will show up as \u201Ereference\u201C in customer orders too.")
FENNICK_TEXT("CGGenStrings", HELP_GROUP_GAL,
             "\u201EGroup galleries\u201C can be created additionally for each group (=customer). "
             "They **won\u2019t** have \u201Egallery passwords\u201C and are used for images of "
             "groups of children. \n\nThe group gallery is accessible via the passwords of those "
             "galleries belonging to the same group (=customer).  ")
FENNICK_TEXT("CGGenStrings", HELP_GROUPNAME_PREFIX,
             "The prefix is used for creating \u201Egroup names\u201C in Galvora. Each \u201Egroup\u201C "
             "represents exactly one \u201Ecustomer\u201C. Therefor customers (with galleries) will "
             "truly be created by Galvora on your server. \n\nPlease enter here the first part of "
             "the group name. In a first step, the program will append numbers for each of the "
             "created customers. Directly after they have been created, you will be able to edit "
             "them.\n\nGroup names are visible as headlines in the customers\u2019 part of Galvora. "
             "They will be printed onto the password cards, if you make use of the program "
             "\u201Efennick\u201C.\n")
FENNICK_TEXT("CGGenStrings", EXCEL_OUT_GENERATE, "Excel table")
FENNICK_TEXT("CGGenStrings", ERR_IN_CUST_GAL_DATA,
             "Error:\nThe data about customers and galleries received from Galvora wasn\u2019t "
             "consistent. Please try again.")
FENNICK_TEXT("CGGenStrings", HEAD_EXCEL_SAVE, "Save Excel file as ...")
FENNICK_TEXT("CGGenStrings", EXCEL_SAVE_DLG_TXT,
             "Save Excel file with customers and their galleries as \u2026")
FENNICK_TEXT("CGGenStrings", ERR_EXCEL_SAVE, "Error:\nSaving the generated excel file failed.")
FENNICK_TEXT("CGGenStrings", EXHEAD_APPLICATION, "Application")
FENNICK_TEXT("CGGenStrings", EXHEAD_EVENTNAME, "vis. Headline/Groupname")
FENNICK_TEXT("CGGenStrings", EXHEAD_LASTNAME, "Lastname")
FENNICK_TEXT("CGGenStrings", EXHEAD_CUSTNO, "Customer No")
FENNICK_TEXT("CGGenStrings", EXHEAD_PASSWORD, "Password")
FENNICK_TEXT("CGGenStrings", EXHEAD_GALLERY, "Gallery")
FENNICK_TEXT("CGGenStrings", ERR_CANT_RENAME,
             "Groups/Customers and their galleries were successfully created but their names "
             "can\u2019t be modified.\nPlease change the \u201EHeadline, visible\u2026\u201C of the "
             "created customers via the administration part of Galvora.")

// A creation that stopped part of the way: %1 customers were created of the
// %2 asked for.
FENNICK_TEXT("CGGenStrings", ERR_PARTLY_CREATED,
             "Error:\nThe creation stopped after %1 of %2 customers with their galleries had been "
             "created on the server. The created customers are listed now, and their numbers are "
             "offered for the password list.")
FENNICK_TEXT("CGGenStrings", PARTLY_CREATED, "Only %1 of %2 customers and galleries were created.")
// The answer to the request that creates customer %1 (of the %2 asked for)
// arrived but could not be read; as the whole message when it was the first.
FENNICK_TEXT("CGGenStrings", ERR_REPLY_UNREADABLE,
             "Error:\nThe server\u2019s answer to the request for customer %1 of %2 could not be read. "
             "That customer may have been created on the server all the same: please check in the "
             "administration part of Galvora before you try again.")
// The same after some customers were created, below ERR_PARTLY_CREATED.
FENNICK_TEXT("CGGenStrings", REPLY_UNREADABLE,
             "The server\u2019s answer to the request for customer %1 of %2 could not be read. That "
             "customer may have been created on the server all the same: please check in the "
             "administration part of Galvora before you try again.")
// Asked before more than a hundred customers are created; %1 is their number.
FENNICK_TEXT("CGGenStrings", ASK_CREATE_MANY,
             "Do you really want to create %1 customers with their galleries on the server?")
}  // namespace CGGenStrings
