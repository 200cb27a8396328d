/*
 * Routes screen views to the installed client or, while there is none, to a local one that keeps
 * each name and logs it.
 */
#include "services/Analytics.h"

#include "engine/Log.h"

namespace {
// Returns the pointer by reference, so that Install can assign through it.
AnalyticsClient*& Installed() {
    static AnalyticsClient* client = nullptr;
    return client;
}
}  // namespace

AnalyticsClient& AnalyticsClient::Current() {
    static LocalAnalytics local;
    AnalyticsClient* c = Installed();
    return c ? *c : local;
}

void AnalyticsClient::Install(AnalyticsClient* client) { Installed() = client; }

void LocalAnalytics::LogScreen(const std::string& screenName) {
    screens_.push_back(screenName);
    QLOG_INFO("analytics: screen view %s", screenName.c_str());
}
