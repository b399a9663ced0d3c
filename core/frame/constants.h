#pragma once
// Constants shared by every unit of the core library.
namespace keyward {

inline constexpr char kSettingsFileName[] = "Keyward.ini";
inline constexpr char kSectionOptions[] = "Options";
inline constexpr char kSectionGeneral[] = "General";
inline constexpr char kSectionBackUp[] = "BackUp";
inline constexpr char kSectionGlobalHotkey[] = "Global Hotkey";

inline constexpr char kProductName[] = "Zorvik Password Manager";
inline constexpr char kShortProductName[] = "Zorvik PM";
inline constexpr char kCompanyName[] = "Zorvik Software";
// Where the window placements live (QSettings organisation and application).
inline constexpr char kRegistryOrganisation[] = "Zorvik Software";
inline constexpr char kRegistryApplication[] = "Password Manager";

inline constexpr char kDatabaseExtension[] = "zorvik";
inline constexpr char kBackupExtension[] = ".bzorvik";
inline constexpr char kExportExtension[] = ".xml";

inline constexpr char kHelpFileName[] = "Keyward.chm";
inline constexpr char kLibraryFileName[] = "libkeyward.so";
inline constexpr char kHostProgramFileName[] = "keyward";
inline constexpr char kToolbarFileName[] = "formtab";
inline constexpr char kTipsFileName[] = "Keyward.tip";

inline constexpr char kSupportAddress[] = "support@zorvik-software.example";
inline constexpr char kSupportMailto[] = "mailto:support@zorvik-software.example";

// Stored dates: UTC, then encrypted.
inline constexpr char kStoredDateFormat[] = "%m/%d/%Y %H:%M:%S";

// Number of ints in the records that cross the export interface.
inline constexpr int kRightsCount = 11;
inline constexpr int kLogSettingsCount = 13;

}  // namespace keyward
