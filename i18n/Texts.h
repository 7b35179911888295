#pragma once
// Every text the program shows, by the identifier a language file keys it with and its
// English default. Call sites name the text (texts.GetString(text::CheckFiles)) instead of
// repeating number and English, and a native test holds the shipped language files to this
// table, so the English file cannot drift from the built-in texts and no translation can
// miss a key.
//
// The English texts are exact, odd spellings ("charactor", "Repaire") and trailing blanks
// included: the log appends the result right after the headings that end in a blank.

#include <cstdint>
#include <string_view>

namespace kestrove::i18n {

struct Text {
    std::int32_t id;
    std::string_view english;
    // False where the English language file must leave the key out so that a window keeps
    // the text its template gives it when that file is loaded.
    bool inEnglishFile = true;
    // A pattern the program fills in with SubstituteText: it must hold exactly one %s, its
    // argument, and no other % than %% (a literal percent). Every other text is shown as
    // written, where a %s or %% would appear as it stands.
    bool oneStringPattern = false;
    // A log heading the program writes a result right after, so it may end in one blank; no
    // other text may end in a blank.
    bool mayEndInBlank = false;
};

}  // namespace kestrove::i18n

namespace kestrove::text {

using i18n::Text;

// Dialog captions and control texts. Dialog translation looks these keys up with the
// control's current text as default; the English here is what the English file gives them.
inline constexpr Text OkButton{1, "OK"};
inline constexpr Text CancelButton{2, "Cancel"};
// The About dialog's caption and the About item of the main window's system menu.
inline constexpr Text About{100, "About Ostermere"};
// The main dialog's caption key and the caption of every message box and of the confirmation.
// Left out of the English file: there the main dialog keeps its template caption "Kestrove".
inline constexpr Text Caption{.id = 102, .english = "Ostermere", .inEnglishFile = false};
inline constexpr Text ConfirmationCaption{132, "Ostermere"};
inline constexpr Text PinDialogCaption{133, "New PIN"};
inline constexpr Text ExitButton{1001, "&Exit"};
inline constexpr Text RepairButton{1004, "&Repaire"};
inline constexpr Text InitializeButton{1005, "&Initialize"};
inline constexpr Text AboutProgramName{1006, "Kestrove"};
inline constexpr Text AboutVersion{1007, "Version 1.0"};
// Short enough for the About dialog's one line of 120 dialog units.
inline constexpr Text AboutNotice{1008, "USBKey check and token tools"};
// The confirmation's warning, also the key of its text control.
inline constexpr Text InitializeWarning{
    1010,
    "Warning: You've selected the initialization operation. This operation will delete all the "
    "certificates in the USBKey and reset the USBKey name to default value. Once the operation "
    "is done, there will be no way to recover!"};
inline constexpr Text NewPinLabel{1011, "New PIN:"};
inline constexpr Text ConfirmPinLabel{1012, "Confirm new PIN:"};

// Start-up, token and PIN messages.
inline constexpr Text CannotInitialize{10000, "Can not initialize!"};
inline constexpr Text LoadModuleFailed{
    10001, "Failed to load PKCS#11 library, please check your installation!"};
inline constexpr Text GetFunctionListFailed{10002, "Failed to get function list!"};
inline constexpr Text InitializeModuleFailed{10003, "Failed to Initialize PKCS#11 library!"};
inline constexpr Text CannotConnectToken{
    10004, "Can't Connect to Token. Make Sure You have inserted Token."};
inline constexpr Text OutOfMemory{10005, "Can't allocate enough memory!"};
inline constexpr Text PinLengthInvalid{
    10007, "The length of the PIN you input is not valid. Check your PIN and try again !"};
inline constexpr Text PinsDiffer{10008, "The new PINs are not identical. Please input again"};
inline constexpr Text Initializing{10009, "Initializing...DO NOT remove the token!"};
inline constexpr Text TokenInitialized{10010, "Token is initialized successfully!"};
inline constexpr Text TokenInitializeFailed{10011, "Failed to initialize Token!"};
inline constexpr Text PinForbidden{10012, "Please don't use 451307 as password!"};
inline constexpr Text PinAllSame{10013, "Please don't use same charactor as password!"};
inline constexpr Text PinConsecutive{10014, "Please don't use continuous charactor as password!"};

// Status check and repair log.
inline constexpr Text CheckDaemon{
    .id = 11997, .english = "Check Certificates Daemon: ", .mayEndInBlank = true};
inline constexpr Text CheckCsp{.id = 11998, .english = "Check CSP: ", .mayEndInBlank = true};
inline constexpr Text CheckFiles{.id = 11999, .english = "Check files: ", .mayEndInBlank = true};
inline constexpr Text CheckFailed{12001, "Check status failed!"};
// Pattern: one %s, the missing file's name.
inline constexpr Text FileMissing{
    .id = 12002, .english = "File %s is not exist!", .oneStringPattern = true};
inline constexpr Text RepairDaemon{12007, "Repair Certificates Daemon,"};
inline constexpr Text CheckNoRepairNeeded{12012, "Check status successfully! Need NOT repair!"};
inline constexpr Text CheckRepairNeeded{12013, "Check status successfully! Need repair!"};
// Pattern: one %s, the item being repaired.
inline constexpr Text RepairItem{
    .id = 12014, .english = "Repair %s, ", .oneStringPattern = true, .mayEndInBlank = true};
inline constexpr Text Succeeded{12015, "successfully!"};
inline constexpr Text Failed{12016, "failed!"};
inline constexpr Text ReinstallRuntime{12017,
                                       "File(s) are not exist! Please reinstall USBKey runtime!"};

// Texts of our own, beyond the runtime's numbering.
// Pattern: one %s, what went wrong (the failure's own words, in English).
inline constexpr Text UnexpectedError{
    .id = 20000,
    .english = "Kestrove met an unexpected error and has to close:\r\n\r\n%s",
    .oneStringPattern = true};

// Token information: the system-menu item, its dialog and the console report's token section.
inline constexpr Text TokenInformationItem{20001, "Token information..."};
inline constexpr Text ChangePinItem{20002, "Change PIN..."};
inline constexpr Text TokenInformationCaption{20003, "Token information"};
inline constexpr Text ReadingToken{20004, "Reading the token..."};
// One line each of the token's description. Patterns: one %s, the token's own text.
inline constexpr Text TokenLabelLine{.id = 20005, .english = "Label: %s", .oneStringPattern = true};
inline constexpr Text TokenManufacturerLine{
    .id = 20006, .english = "Manufacturer: %s", .oneStringPattern = true};
inline constexpr Text TokenModelLine{.id = 20007, .english = "Model: %s", .oneStringPattern = true};
inline constexpr Text TokenSerialLine{
    .id = 20008, .english = "Serial number: %s", .oneStringPattern = true};
// Pattern: one %s, one of the six PIN states below.
inline constexpr Text TokenPinLine{.id = 20009, .english = "PIN: %s", .oneStringPattern = true};
inline constexpr Text PinNotInitialized{20010, "not set; only Initialize can set it"};
inline constexpr Text PinLockedState{
    20011, "locked; only Initialize can make the token usable again"};
inline constexpr Text PinFinalTry{20012, "one try left before it locks"};
inline constexpr Text PinCountLow{20013, "a wrong PIN was entered; few tries are left"};
inline constexpr Text PinToBeChanged{20014, "must be changed before use"};
inline constexpr Text PinOk{20015, "OK"};
inline constexpr Text NoCertificates{20016, "The token holds no certificates."};
inline constexpr Text CertificatesUnreadable{20017, "The certificates could not be read."};
// Pattern: one %s, how many more tokens are connected.
inline constexpr Text MoreTokens{
    .id = 20018,
    .english = "Tokens connected besides this one: %s. Initialize and Change PIN act on this one.",
    .oneStringPattern = true};
inline constexpr Text CertificateNameColumn{20019, "Issued to"};
inline constexpr Text CertificateIssuerColumn{20020, "Issued by"};
inline constexpr Text CertificateValidToColumn{20021, "Valid to"};
inline constexpr Text CertificateDaysLeftColumn{20022, "Days left"};
inline constexpr Text CertificateExpired{20023, "Expired"};
inline constexpr Text CertificateUnreadable{20024, "(not a readable certificate)"};
// Pattern: one %s, the certificates' heading in the console report, e.g. "Certificates: 2".
inline constexpr Text CertificatesLine{
    .id = 20025, .english = "Certificates: %s", .oneStringPattern = true};

// Change PIN: its dialog's label and its outcomes, each in a box captioned 102.
inline constexpr Text CurrentPinLabel{20026, "Current PIN:"};
inline constexpr Text ChangingPin{20027, "Changing the PIN...DO NOT remove the token!"};
inline constexpr Text PinChanged{20028, "The PIN has been changed."};
inline constexpr Text PinSameAsCurrent{
    20029, "The new PIN is the same as the current one. Please choose a different PIN."};
inline constexpr Text CurrentPinWrong{
    20030, "The current PIN is wrong. Check it and try again."};
inline constexpr Text CurrentPinWrongCountLow{
    20031,
    "The current PIN is wrong. Only a few tries are left: when they are used up, the PIN locks."};
inline constexpr Text CurrentPinWrongFinalTry{
    20032,
    "The current PIN is wrong. Only one try is left: if the next PIN is wrong too, the PIN "
    "locks."};
inline constexpr Text PinLockedMessage{
    20033,
    "The PIN is locked. Only Initialize can make the token usable again, and Initialize "
    "deletes all the certificates on the token."};
inline constexpr Text NoPinToChange{
    20035,
    "The token has no PIN to change yet. Only Initialize can set one, and Initialize deletes "
    "all the certificates on the token."};
// Pattern: one %s, the module's error number, e.g. "0x000000A0".
inline constexpr Text PinChangeFailed{
    .id = 20034, .english = "The PIN could not be changed (error %s).", .oneStringPattern = true};

// Every text above: the list the language files are held to. A text named above but left out
// here shows up there as a key unknown to the table.
inline constexpr Text kAll[] = {
    OkButton,
    CancelButton,
    About,
    Caption,
    ConfirmationCaption,
    PinDialogCaption,
    ExitButton,
    RepairButton,
    InitializeButton,
    AboutProgramName,
    AboutVersion,
    AboutNotice,
    InitializeWarning,
    NewPinLabel,
    ConfirmPinLabel,
    CannotInitialize,
    LoadModuleFailed,
    GetFunctionListFailed,
    InitializeModuleFailed,
    CannotConnectToken,
    OutOfMemory,
    PinLengthInvalid,
    PinsDiffer,
    Initializing,
    TokenInitialized,
    TokenInitializeFailed,
    PinForbidden,
    PinAllSame,
    PinConsecutive,
    CheckDaemon,
    CheckCsp,
    CheckFiles,
    CheckFailed,
    FileMissing,
    RepairDaemon,
    CheckNoRepairNeeded,
    CheckRepairNeeded,
    RepairItem,
    Succeeded,
    Failed,
    ReinstallRuntime,
    UnexpectedError,
    TokenInformationItem,
    ChangePinItem,
    TokenInformationCaption,
    ReadingToken,
    TokenLabelLine,
    TokenManufacturerLine,
    TokenModelLine,
    TokenSerialLine,
    TokenPinLine,
    PinNotInitialized,
    PinLockedState,
    PinFinalTry,
    PinCountLow,
    PinToBeChanged,
    PinOk,
    NoCertificates,
    CertificatesUnreadable,
    MoreTokens,
    CertificateNameColumn,
    CertificateIssuerColumn,
    CertificateValidToColumn,
    CertificateDaysLeftColumn,
    CertificateExpired,
    CertificateUnreadable,
    CertificatesLine,
    CurrentPinLabel,
    ChangingPin,
    PinChanged,
    PinSameAsCurrent,
    CurrentPinWrong,
    CurrentPinWrongCountLow,
    CurrentPinWrongFinalTry,
    PinLockedMessage,
    PinChangeFailed,
    NoPinToChange,
};

}  // namespace kestrove::text
