#pragma once

// The palette, written once, as text: style sheets name a colour in one literal ("color: " CSS_TEXT
// "; border: 1px solid " CSS_BORDER ";") and painters take the same colour as a QColor from AppColors,
// which reads these texts when it is compiled (app_colors.h), so the two cannot disagree. The roles come
// first; the tones after them are the lighter and darker steps the screens use for tinted boxes, badges and
// states (50 lightest .. 900 darkest).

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
#define CSS_TEAL_500 "#14B8A6"
#define CSS_TEAL_800 "#115E59"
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
#define CSS_SLATE_400 "#94A3B8"
#define CSS_SLATE_500 "#64748B"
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
#define CSS_AMBER_200 "#FDE68A"
#define CSS_AMBER_300 "#FCD34D"
#define CSS_AMBER_600 "#D97706"
#define CSS_AMBER_700 "#B45309"
#define CSS_AMBER_800 "#92400E"
#define CSS_NOTICE_BACKGROUND "#FFF3CD" // the offline banner
#define CSS_NOTICE_BORDER "#FFD54F"
#define CSS_NOTICE_TEXT "#856404"
#define CSS_ORANGE_50 "#FFF7ED"
#define CSS_ORANGE_100 "#FFEDD5"
#define CSS_ORANGE_200 "#FED7AA"
#define CSS_ORANGE_500 "#F97316"
#define CSS_ORANGE_600 "#EA580C"
#define CSS_ORANGE_700 "#C2410C"
#define CSS_YELLOW_500 "#EAB308"

// Greens and emeralds (success, stock in hand, profit)
#define CSS_GREEN_50 "#F0FDF4"
#define CSS_GREEN_100 "#DCFCE7"
#define CSS_GREEN_300 "#86EFAC"
#define CSS_GREEN_500 "#22C55E"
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
#define CSS_BLUE_200 "#BFDBFE"
#define CSS_BLUE_WASH "#E8F0FE"
#define CSS_BLUE_500 "#3B82F6"
#define CSS_BLUE_600 "#2563EB"
#define CSS_BLUE_700 "#1D4ED8"
#define CSS_BLUE_800 "#1E40AF"
#define CSS_INDIGO_100 "#E0E7FF"
#define CSS_INDIGO_500 "#6366F1"
#define CSS_INDIGO_600 "#4F46E5"
#define CSS_VIOLET_50 "#F5F3FF"
#define CSS_VIOLET_200 "#DDD6FE"
#define CSS_VIOLET_500 "#8B5CF6"
#define CSS_VIOLET_600 "#7C3AED"
#define CSS_PURPLE_600 "#9333EA"
#define CSS_PINK_500 "#EC4899"
#define CSS_SKY_500 "#0EA5E9"
#define CSS_CYAN_100 "#CFFAFE"
#define CSS_CYAN_500 "#06B6D4"
#define CSS_CYAN_700 "#0E7490"

// Outside the scales: colours a few screens keep for marks of their own
#define CSS_APPOINTMENT_CHECKED_IN "#1B5E20" // a hospital appointment's status badge: text on its ground
#define CSS_APPOINTMENT_CHECKED_IN_GROUND "#E8F5E9"
#define CSS_APPOINTMENT_CONSULTING "#E65100"
#define CSS_APPOINTMENT_CONSULTING_GROUND "#FFF3E0"
#define CSS_APPOINTMENT_COMPLETED "#0D47A1"
#define CSS_APPOINTMENT_COMPLETED_GROUND "#E3F2FD"
#define CSS_APPOINTMENT_OTHER_GROUND "#ECEFF1" // scheduled, cancelled or any other status, in the primary dark
#define CSS_QUEUE_CONSULTING_CARD "#E6F7F5" // the queue's card of a patient in consultation
#define CSS_WARD_VIP "#9C27B0" // a ward's type on the bed map
#define CSS_WARD_PEDIATRIC "#FF8F00"
#define CSS_WARD_MATERNITY "#D81B60"
#define CSS_MASTER_MARK "#E64A19" // a medicine found in the shared master list, not the store's stock
#define CSS_SIGN_IN_BACKGROUND "#F0F4F8"
#define CSS_ABNORMAL_RESULT "#C62828" // a lab result outside its normal range
#define CSS_UPDATE_SIGN "#2196F3" // the system-update sign over a client too old to run
#define CSS_TOTAL_ROW "#FAFAD2" // light goldenrod: the trial balance's total row apart from the lines
#define CSS_BLUE_GREY "#607D8B"
#define CSS_MID_GREY "#9E9E9E"
#define CSS_DIM_GREY "#757575"
#define CSS_PALE_GREY "#EEEEEE"
#define CSS_SNACK_BACKGROUND "#323232"
#define CSS_PRINT_RED "#F44336" // printed invoices
#define CSS_PRINT_BLUE "#1565C0"
#define CSS_PRINT_HEADING "#224068"
