// Numbers of the wizard's dialog templates, controls, pictures and the string-table
// texts it loads. The templates in resources/wizard.rc use the same numbers.
#pragma once

namespace installer {

// Templates.
constexpr int kSplashTemplate = 213;
// Frame controls such as kNextButton are looked up on the frame window with GetDlgItem, so the
// frame template must give its controls these same numbers.
constexpr int kFrameTemplate = 214;
// Page templates by page kind 1-9 (index 0 unused).
constexpr int kPageTemplates[] = {0, 216, 217, 218, 219, 220, 221, 222, 223, 224};

// Pictures.
constexpr int kSetupIcon = 155;
constexpr int kUninstallIcon = 156;
constexpr int kSplashBitmap = 169;

// Frame controls.
constexpr int kBackButton = 1002;
// The worker thread presses Next itself by sending WM_COMMAND with this id and the control it
// finds on the frame under this number.
constexpr int kNextButton = 1003;
constexpr int kCancelButton = 1004;
// Title and subtitle are the band's two header texts that set_header_texts fills.
constexpr int kHeaderTitle = 1005;
constexpr int kHeaderSubtitle = 1006;
constexpr int kHeaderBand = 1007;
constexpr int kBrandLabel = 1008;
constexpr int kInnerArea = 1010;
constexpr int kFullArea = 1011;

// Page controls.
constexpr int kWelcomeTitle = 1013;
constexpr int kWelcomeText = 1014;
constexpr int kLicenseLabel = 1018;
constexpr int kLicenseEdit = 1019;
constexpr int kLicenseAccept = 1020;
constexpr int kLicenseDecline = 1021;
constexpr int kFolderText = 1022;
constexpr int kFolderGroup = 1023;
constexpr int kFolderEdit = 1024;
constexpr int kBrowseButton = 1025;
constexpr int kRequiredSpaceLine = 1026;
constexpr int kMenuFolderLabel = 1028;
constexpr int kMenuFolderEdit = 1029;
constexpr int kMenuFolderList = 1030;
constexpr int kTasksText = 1032;
constexpr int kTasksGroup = 1033;
constexpr int kStartMenuIconCheck = 1034;
constexpr int kDesktopIconCheck = 1035;
constexpr int kQuickLaunchIconCheck = 1036;
constexpr int kAddressLabel = 1037;
constexpr int kAddressField = 1038;
constexpr int kAddressEdit = 1065;
constexpr int kReadyLabel = 1039;
constexpr int kReadySummary = 1040;
constexpr int kUninstallText = 1041;
constexpr int kUninstallFolderLabel = 1042;
constexpr int kUninstallGroup = 1043;
constexpr int kUninstallFolderEdit = 1044;
constexpr int kPartialRemovalRadio = 1045;
constexpr int kCompleteRemovalRadio = 1046;
constexpr int kRemovalDescription = 1047;
// start_worker_thread looks up the status line, the progress bar and the details list on the
// progress page by these numbers, and ProgressControls documents the same three numbers, so a
// change here must be made in both places.
constexpr int kStatusLine = 1048;
constexpr int kProgressBar = 1049;
constexpr int kDetailsButton = 1050;
// The worker adds lines to this list with LB_ADDSTRING.
constexpr int kDetailsList = 1051;
constexpr int kFinishTitle = 1053;
constexpr int kFinishText = 1054;

// String-table texts.
enum WizardText : unsigned {
  // These are string-table ids passed to LoadStringA, and a missing id loads as an empty text. A
  // page's title and subtitle ids are handed to set_header_texts together.
  kTextBack = 1,
  kTextNext = 2,
  kTextCancel = 3,
  kTextAgree = 4,
  kTextInstall = 5,
  kTextUninstall = 6,
  kTextFinish = 7,
  kTextInstallCaption = 8,
  kTextUninstallCaption = 9,
  kTextBrand = 10,
  // This is the font face name that both header fonts are created with; a face too long for
  // LOGFONT leaves the default face.
  kTextFontFace = 12,
  kTextLicenseTitle = 18,
  kTextLicenseSubtitle = 19,
  kTextFolderTitle = 20,
  kTextFolderSubtitle = 21,
  kTextMenuFolderTitle = 22,
  kTextMenuFolderSubtitle = 23,
  kTextTasksTitle = 24,
  kTextTasksSubtitle = 25,
  kTextReadyTitle = 26,
  kTextReadySubtitle = 27,
  kTextUninstallTitle = 28,
  kTextUninstallSubtitle = 29,
  // The installing, installed and install-aborted pairs set the header while and after the worker
  // runs; the uninstall pairs play the same role in uninstall mode.
  kTextInstallingTitle = 30,
  kTextInstallingSubtitle = 31,
  kTextInstalledTitle = 32,
  kTextInstalledSubtitle = 33,
  kTextUninstallingTitle = 34,
  kTextUninstallingSubtitle = 35,
  kTextUninstalledTitle = 36,
  kTextUninstalledSubtitle = 37,
  kTextInstallAbortedTitle = 38,
  kTextInstallAbortedSubtitle = 39,
  kTextUninstallAbortedTitle = 40,
  kTextUninstallAbortedSubtitle = 41,
  // The welcome and finish pages show these texts in the larger bold type beside their picture.
  kTextWelcomeTitle = 42,
  kTextWelcomeSubtitle = 43,
  kTextInstallFinishTitle = 44,
  kTextInstallFinishSubtitle = 45,
  kTextUninstallFinishTitle = 46,
  kTextUninstallFinishSubtitle = 47,
  kTextLicenseLabel = 58,
  kTextLicenseAccept = 59,
  kTextLicenseDecline = 60,
  kTextFolderText = 61,
  kTextFolderGroup = 62,
  kTextBrowse = 63,
  kTextBrowseTitle = 64,
  kTextRequiredSpace = 65,
  kTextMenuFolderLabel = 67,
  kTextTasksText = 69,
  kTextTasksGroup = 70,
  kTextStartMenuIcon = 71,
  kTextDesktopIcon = 72,
  kTextQuickLaunchIcon = 73,
  kTextAddressLabel = 74,
  kTextReadyLabel = 75,
  // The summary texts make up the ready page's list of the choices collected.
  kTextSummaryInstallDir = 76,
  kTextSummaryMenuFolder = 77,
  kTextSummaryTasks = 78,
  kTextSummaryStartMenu = 79,
  kTextSummaryDesktop = 80,
  kTextSummaryQuickLaunch = 81,
  kTextUninstallText = 82,
  kTextUninstallFolderLabel = 83,
  kTextDescription = 84,
  kTextPartialRemoval = 85,
  kTextCompleteRemoval = 86,
  kTextPartialRemovalNote = 87,
  kTextCompleteRemovalNote = 88,
  kTextShowDetails = 89,
};

}  // namespace installer
