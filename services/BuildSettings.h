// The values that identify the product on outside services: settings of the build. A build for a
// store passes its own as compile definitions of the same names.
#pragma once

#ifndef QUADRELLE_PACKAGE_ID
#define QUADRELLE_PACKAGE_ID "com.quadrelle.game"
#endif
#ifndef QUADRELLE_SOCIAL_PAGE_ID
#define QUADRELLE_SOCIAL_PAGE_ID "quadrellegame"
#endif
#ifndef QUADRELLE_SOCIAL_PAGE_URL
#define QUADRELLE_SOCIAL_PAGE_URL "https://www.facebook.com/quadrellegame"
#endif

namespace build_settings {
// The application's id on the store.
inline constexpr const char* kPackageId = QUADRELLE_PACKAGE_ID;
// The application's page on the store's web site.
inline constexpr const char* kStoreWebPrefix = "https://play.google.com/store/apps/details?id=";
// The store app's own link form.
inline constexpr const char* kStoreAppPrefix = "market://details?id=";
// The maker's social page: its id for the social app's link, and its web address.
inline constexpr const char* kSocialPageId = QUADRELLE_SOCIAL_PAGE_ID;
inline constexpr const char* kSocialPageUrl = QUADRELLE_SOCIAL_PAGE_URL;
}  // namespace build_settings
