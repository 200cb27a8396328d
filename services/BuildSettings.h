// The values that identify the product on outside services: settings of the build. A build for a
// store passes its own as compile definitions of the same names. The package id is PackageId()
// (services/AppPlatform.h).
#pragma once

#ifndef QUADRELLE_SOCIAL_PAGE_ID
#define QUADRELLE_SOCIAL_PAGE_ID "quadrellegame"
#endif
#ifndef QUADRELLE_SOCIAL_PAGE_URL
#define QUADRELLE_SOCIAL_PAGE_URL "https://www.facebook.com/quadrellegame"
#endif

namespace build_settings {
// The maker's social page: its id for the social app's link, and its web address.
inline constexpr const char* kSocialPageId = QUADRELLE_SOCIAL_PAGE_ID;
inline constexpr const char* kSocialPageUrl = QUADRELLE_SOCIAL_PAGE_URL;
}  // namespace build_settings
