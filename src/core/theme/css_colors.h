#pragma once

// The palette as text, for style sheets written as one literal ("color: " CSS_TEXT "; border: 1px solid "
// CSS_BORDER ";"), so that a screen names its colours instead of writing them out. The roles come first:
// they are AppColors' colours (tst_theme checks that the two agree). The tones after them are the lighter
// and darker steps the screens use for tinted boxes, badges and states (50 lightest .. 900 darkest).

// Roles (AppColors)
#define CSS_PRIMARY "#0D9488"
#define CSS_SECONDARY "#0891B2"
#define CSS_HIGHLIGHT "#CCFBF1"
#define CSS_PRIMARY_TINT "#F0FDFA"
#define CSS_PRIMARY_DARK "#0F766E"
#define CSS_TEXT "#111827"
#define CSS_TEXT_SECONDARY "#374151"
#define CSS_TEXT_GREY "#6B7280"
#define CSS_HINT "#9CA3AF"
#define CSS_BORDER "#E5E7EB"
#define CSS_GREY_BAR "#F3F4F6"
#define CSS_PAGE_BACKGROUND "#F5F7FA"
#define CSS_ERROR "#EF4444"
#define CSS_SUCCESS "#10B981"
#define CSS_WARNING "#F59E0B"
#define CSS_WHITE "#FFFFFF"
#define CSS_BLACK "#000000"

// Teal and greys
#define CSS_TEAL_200 "#99F6E4"
#define CSS_TEAL_900 "#134E4A"
#define CSS_TEAL_WASH "#E6F4F2"
#define CSS_PRIMARY_FADED "#99D5CF" // a switch that is on but cannot be changed
#define CSS_GREY_50 "#F9FAFB"
#define CSS_GREY_300 "#D1D5DB"
#define CSS_GREY_600 "#4B5563"
#define CSS_GREY_800 "#1F2937"
#define CSS_NEUTRAL_50 "#FAFAFA"
#define CSS_NEUTRAL_100 "#F5F5F5"
#define CSS_SLATE_50 "#F8FAFC"
#define CSS_SLATE_200 "#E2E8F0"
#define CSS_SLATE_800 "#1E293B"

// Reds (errors, losses, destructive actions)
#define CSS_RED_50 "#FEF2F2"
#define CSS_RED_100 "#FEE2E2"
#define CSS_RED_200 "#FECACA"
#define CSS_RED_300 "#FCA5A5"
#define CSS_RED_600 "#DC2626"
#define CSS_RED_700 "#B91C1C"
#define CSS_RED_800 "#991B1B"
#define CSS_WINDOW_CLOSE "#E81123" // the title bar's close button under the pointer

// Ambers and oranges (warnings, notes)
#define CSS_AMBER_50 "#FFFBEB"
#define CSS_AMBER_100 "#FEF3C7"
#define CSS_AMBER_300 "#FCD34D"
#define CSS_AMBER_600 "#D97706"
#define CSS_AMBER_700 "#B45309"
#define CSS_AMBER_800 "#92400E"
#define CSS_NOTICE_BACKGROUND "#FFF3CD" // the offline banner
#define CSS_NOTICE_BORDER "#FFD54F"
#define CSS_NOTICE_TEXT "#856404"
#define CSS_ORANGE_50 "#FFF7ED"
#define CSS_ORANGE_200 "#FED7AA"
#define CSS_ORANGE_600 "#EA580C"

// Greens and emeralds (success, stock in hand, profit)
#define CSS_GREEN_50 "#F0FDF4"
#define CSS_GREEN_100 "#DCFCE7"
#define CSS_GREEN_300 "#86EFAC"
#define CSS_GREEN_600 "#16A34A"
#define CSS_GREEN_700 "#15803D"
#define CSS_GREEN_800 "#166534"
#define CSS_EMERALD_50 "#ECFDF5"
#define CSS_EMERALD_100 "#D1FAE5"
#define CSS_EMERALD_200 "#A7F3D0"
#define CSS_EMERALD_300 "#6EE7B7"
#define CSS_EMERALD_600 "#059669"
#define CSS_EMERALD_700 "#047857"
#define CSS_EMERALD_800 "#065F46"

// Blues, indigos and violets (information, master data, wholesale)
#define CSS_BLUE_50 "#EFF6FF"
#define CSS_BLUE_100 "#DBEAFE"
#define CSS_BLUE_WASH "#E8F0FE"
#define CSS_BLUE_500 "#3B82F6"
#define CSS_BLUE_600 "#2563EB"
#define CSS_BLUE_700 "#1D4ED8"
#define CSS_BLUE_800 "#1E40AF"
#define CSS_INDIGO_100 "#E0E7FF"
#define CSS_INDIGO_500 "#6366F1"
#define CSS_VIOLET_50 "#F5F3FF"
#define CSS_VIOLET_200 "#DDD6FE"
#define CSS_VIOLET_500 "#8B5CF6"
#define CSS_VIOLET_600 "#7C3AED"
