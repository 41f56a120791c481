/*
 * Holds the palette as QColor constants worked out while the program is compiled. Each constant
 * passes one CSS_ text from css_colors.h to fromText, which reads it digit by digit through
 * hexDigit, so the painted colours and the style sheets draw on the same texts. A malformed text
 * stops the build instead of giving a wrong colour. The constants are opaque and cannot be
 * changed; withAlpha gives a see-through copy at run time.
 */
#pragma once

#include "core/theme/css_colors.h"

#include <QColor>

namespace kelvora::AppColors {

// "#RRGGBB" as a colour, read when the program is compiled: a text that is not '#' and six hexadecimal
// digits does not compile.
consteval int hexDigit(char c)
{
    // Digits follow one another in the character set, so '7' - '0' is 7.
    if (c >= '0' && c <= '9')
        return c - '0';
    // Letters carry on after the nine: 'C' - 'A' + 10 is 12.
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Lower case gives the same values, 'c' being 12 as well, so a text may use either case or mix
    // them.
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    // This does not throw in a running program: a consteval call must be a constant expression,
    // and reaching a throw makes it none, so the compiler rejects the colour.
    throw "a palette colour is written as #RRGGBB";
}

// Eight characters are '#', six digits and the closing null. A shorter text such as "#FFF", or one
// with two more digits for alpha, does not match the parameter at all.
consteval QColor fromText(const char (&css)[8])
{
    // Only the first character needs a test here, since hexDigit refuses whatever is not a digit
    // in the other six.
    if (css[0] != '#')
        throw "a palette colour is written as #RRGGBB";
    // Each pair is its first digit times 16 plus its second: "#1A2B3C" gives 1 * 16 + 10 = 26, 2 *
    // 16 + 11 = 43 and 3 * 16 + 12 = 60. Two digits reach at most 15 * 16 + 15 = 255, so the
    // result stays within QColor's range. With no fourth argument the colour is opaque.
    return QColor(hexDigit(css[1]) * 16 + hexDigit(css[2]), hexDigit(css[3]) * 16 + hexDigit(css[4]),
                  hexDigit(css[5]) * 16 + hexDigit(css[6]));
}

// The palette the views paint with, each colour the one its style sheets name (css_colors.h): the roles,
// then the lighter and darker steps of each hue, then the few colours outside the scales.
inline constexpr QColor primary = fromText(CSS_PRIMARY);      // selection, active tab, links, primary buttons, focus
// Being constexpr, these have their values before any code runs, so a static object in another
// file can use them in its initialiser whatever the order of start-up.
inline constexpr QColor secondary = fromText(CSS_SECONDARY);
inline constexpr QColor highlight = fromText(CSS_HIGHLIGHT);  // highlighted row or list entry
inline constexpr QColor primaryTint = fromText(CSS_PRIMARY_TINT); // behind small call-outs
inline constexpr QColor primaryDark = fromText(CSS_PRIMARY_DARK); // dark primary text on a tint
inline constexpr QColor text = fromText(CSS_TEXT);            // main text
inline constexpr QColor textSecondary = fromText(CSS_TEXT_SECONDARY);
inline constexpr QColor textGrey = fromText(CSS_TEXT_GREY);   // captions, labels
inline constexpr QColor hint = fromText(CSS_HINT);            // hints, placeholders, faint lines
inline constexpr QColor border = fromText(CSS_BORDER);        // borders and dividers
inline constexpr QColor greyBar = fromText(CSS_GREY_BAR);     // light grey bars and backgrounds
inline constexpr QColor pageBackground = fromText(CSS_PAGE_BACKGROUND);
// A role reads its own text, not a step of the scales below. Whether it looks the same as one of
// the reds is settled in css_colors.h, so a change to red600 here would not reach it.
inline constexpr QColor error = fromText(CSS_ERROR);          // errors, destructive actions, unread badges
inline constexpr QColor success = fromText(CSS_SUCCESS);      // positive figures and states
inline constexpr QColor warning = fromText(CSS_WARNING);
inline constexpr QColor white = fromText(CSS_WHITE);
inline constexpr QColor black = fromText(CSS_BLACK);

// Teal and greys
inline constexpr QColor teal200 = fromText(CSS_TEAL_200);
// The number is only part of the name. No step is computed from another, so changing one leaves
// its neighbours as they are.
inline constexpr QColor teal500 = fromText(CSS_TEAL_500);
inline constexpr QColor teal800 = fromText(CSS_TEAL_800);
inline constexpr QColor teal900 = fromText(CSS_TEAL_900);
inline constexpr QColor tealWash = fromText(CSS_TEAL_WASH);
// An opaque colour with a text of its own, not primary passed through withAlpha: it does not
// follow a change to primary and lets nothing behind it show.
inline constexpr QColor primaryFaded = fromText(CSS_PRIMARY_FADED);
inline constexpr QColor grey50 = fromText(CSS_GREY_50);
inline constexpr QColor grey300 = fromText(CSS_GREY_300);
inline constexpr QColor grey600 = fromText(CSS_GREY_600);
inline constexpr QColor grey800 = fromText(CSS_GREY_800);
// Neutral, slate and grey are separate families with separate texts, so steps with the same
// number, such as neutral50, slate50 and grey50, should not be swapped for one another without
// comparing those texts.
inline constexpr QColor neutral50 = fromText(CSS_NEUTRAL_50);
inline constexpr QColor neutral100 = fromText(CSS_NEUTRAL_100);
inline constexpr QColor slate50 = fromText(CSS_SLATE_50);
inline constexpr QColor slate200 = fromText(CSS_SLATE_200);
inline constexpr QColor slate400 = fromText(CSS_SLATE_400);
inline constexpr QColor slate500 = fromText(CSS_SLATE_500);
inline constexpr QColor slate800 = fromText(CSS_SLATE_800);

// Reds (errors, losses, destructive actions)
inline constexpr QColor red50 = fromText(CSS_RED_50);
inline constexpr QColor red100 = fromText(CSS_RED_100);
inline constexpr QColor red200 = fromText(CSS_RED_200);
inline constexpr QColor red300 = fromText(CSS_RED_300);
inline constexpr QColor red600 = fromText(CSS_RED_600);
inline constexpr QColor red700 = fromText(CSS_RED_700);
inline constexpr QColor red800 = fromText(CSS_RED_800);
inline constexpr QColor windowClose = fromText(CSS_WINDOW_CLOSE);

// Ambers and oranges (warnings, notes)
inline constexpr QColor amber50 = fromText(CSS_AMBER_50);
inline constexpr QColor amber100 = fromText(CSS_AMBER_100);
inline constexpr QColor amber200 = fromText(CSS_AMBER_200);
inline constexpr QColor amber300 = fromText(CSS_AMBER_300);
inline constexpr QColor amber600 = fromText(CSS_AMBER_600);
inline constexpr QColor amber700 = fromText(CSS_AMBER_700);
inline constexpr QColor amber800 = fromText(CSS_AMBER_800);
inline constexpr QColor noticeBackground = fromText(CSS_NOTICE_BACKGROUND);
inline constexpr QColor noticeBorder = fromText(CSS_NOTICE_BORDER);
inline constexpr QColor noticeText = fromText(CSS_NOTICE_TEXT);
inline constexpr QColor orange50 = fromText(CSS_ORANGE_50);
inline constexpr QColor orange100 = fromText(CSS_ORANGE_100);
inline constexpr QColor orange200 = fromText(CSS_ORANGE_200);
inline constexpr QColor orange500 = fromText(CSS_ORANGE_500);
inline constexpr QColor orange600 = fromText(CSS_ORANGE_600);
inline constexpr QColor orange700 = fromText(CSS_ORANGE_700);
inline constexpr QColor yellow500 = fromText(CSS_YELLOW_500);

// Greens and emeralds (success, stock in hand, profit)
inline constexpr QColor green50 = fromText(CSS_GREEN_50);
inline constexpr QColor green100 = fromText(CSS_GREEN_100);
inline constexpr QColor green300 = fromText(CSS_GREEN_300);
inline constexpr QColor green500 = fromText(CSS_GREEN_500);
inline constexpr QColor green600 = fromText(CSS_GREEN_600);
inline constexpr QColor green700 = fromText(CSS_GREEN_700);
inline constexpr QColor green800 = fromText(CSS_GREEN_800);
// Emerald is a scale apart from green, with a 200 step that green lacks here, while green has a
// 500 that emerald lacks.
inline constexpr QColor emerald50 = fromText(CSS_EMERALD_50);
inline constexpr QColor emerald100 = fromText(CSS_EMERALD_100);
inline constexpr QColor emerald200 = fromText(CSS_EMERALD_200);
inline constexpr QColor emerald300 = fromText(CSS_EMERALD_300);
inline constexpr QColor emerald600 = fromText(CSS_EMERALD_600);
inline constexpr QColor emerald700 = fromText(CSS_EMERALD_700);
inline constexpr QColor emerald800 = fromText(CSS_EMERALD_800);

// Blues, indigos and violets (information, master data, wholesale)
inline constexpr QColor blue50 = fromText(CSS_BLUE_50);
inline constexpr QColor blue100 = fromText(CSS_BLUE_100);
inline constexpr QColor blue200 = fromText(CSS_BLUE_200);
inline constexpr QColor blueWash = fromText(CSS_BLUE_WASH);
inline constexpr QColor blue500 = fromText(CSS_BLUE_500);
inline constexpr QColor blue600 = fromText(CSS_BLUE_600);
inline constexpr QColor blue700 = fromText(CSS_BLUE_700);
inline constexpr QColor blue800 = fromText(CSS_BLUE_800);
inline constexpr QColor indigo100 = fromText(CSS_INDIGO_100);
inline constexpr QColor indigo500 = fromText(CSS_INDIGO_500);
inline constexpr QColor indigo600 = fromText(CSS_INDIGO_600);
inline constexpr QColor violet50 = fromText(CSS_VIOLET_50);
inline constexpr QColor violet200 = fromText(CSS_VIOLET_200);
inline constexpr QColor violet500 = fromText(CSS_VIOLET_500);
inline constexpr QColor violet600 = fromText(CSS_VIOLET_600);
inline constexpr QColor purple600 = fromText(CSS_PURPLE_600);
inline constexpr QColor pink500 = fromText(CSS_PINK_500);
inline constexpr QColor sky500 = fromText(CSS_SKY_500);
inline constexpr QColor cyan100 = fromText(CSS_CYAN_100);
inline constexpr QColor cyan500 = fromText(CSS_CYAN_500);
inline constexpr QColor cyan700 = fromText(CSS_CYAN_700);

// Outside the scales: colours a few screens keep for marks of their own
inline constexpr QColor appointmentCheckedIn = fromText(CSS_APPOINTMENT_CHECKED_IN);
// Checked-in, consulting and completed each have a plain colour and a Ground one. The two are read
// separately, so after changing one, check that the pair still goes together.
inline constexpr QColor appointmentCheckedInGround = fromText(CSS_APPOINTMENT_CHECKED_IN_GROUND);
inline constexpr QColor appointmentConsulting = fromText(CSS_APPOINTMENT_CONSULTING);
inline constexpr QColor appointmentConsultingGround = fromText(CSS_APPOINTMENT_CONSULTING_GROUND);
inline constexpr QColor appointmentCompleted = fromText(CSS_APPOINTMENT_COMPLETED);
inline constexpr QColor appointmentCompletedGround = fromText(CSS_APPOINTMENT_COMPLETED_GROUND);
// The one Ground without a plain colour of the same name beside it.
inline constexpr QColor appointmentOtherGround = fromText(CSS_APPOINTMENT_OTHER_GROUND);
inline constexpr QColor queueConsultingCard = fromText(CSS_QUEUE_CONSULTING_CARD);
inline constexpr QColor wardVip = fromText(CSS_WARD_VIP);
inline constexpr QColor wardPediatric = fromText(CSS_WARD_PEDIATRIC);
inline constexpr QColor wardMaternity = fromText(CSS_WARD_MATERNITY);
inline constexpr QColor masterMark = fromText(CSS_MASTER_MARK);
inline constexpr QColor signInBackground = fromText(CSS_SIGN_IN_BACKGROUND);
inline constexpr QColor abnormalResult = fromText(CSS_ABNORMAL_RESULT);
inline constexpr QColor updateSign = fromText(CSS_UPDATE_SIGN);
inline constexpr QColor totalRow = fromText(CSS_TOTAL_ROW);
inline constexpr QColor blueGrey = fromText(CSS_BLUE_GREY);
inline constexpr QColor midGrey = fromText(CSS_MID_GREY);
inline constexpr QColor dimGrey = fromText(CSS_DIM_GREY);
inline constexpr QColor paleGrey = fromText(CSS_PALE_GREY);
inline constexpr QColor snackBackground = fromText(CSS_SNACK_BACKGROUND);
inline constexpr QColor printRed = fromText(CSS_PRINT_RED);
inline constexpr QColor printBlue = fromText(CSS_PRINT_BLUE);
inline constexpr QColor printHeading = fromText(CSS_PRINT_HEADING);

// `colour` seen through: alpha 0 (none of it) .. 255 (opaque).
inline QColor withAlpha(QColor colour, int alpha)
{
    // The parameter is a copy, so a palette constant can be passed and stays opaque. The alpha is
    // replaced, not multiplied: a colour already at 128 and passed again with 64 ends at 64, not
    // at about 32.
    colour.setAlpha(alpha);
    return colour;
}

} // namespace kelvora::AppColors
