// The analytics client as the screens see it: one call that records a named screen view. The
// desktop client writes the view to the log and sends nothing anywhere.
#pragma once

#include <string>

class AnalyticsClient {
public:
    virtual ~AnalyticsClient() = default;
    virtual void LogScreen(const std::string& screenName) = 0;

    // The client in use; the logging one unless a platform (or a test) installs another.
    static AnalyticsClient& Current();
    // Installs a client, or the logging one again with nullptr. The caller keeps ownership.
    static void Install(AnalyticsClient* client);
};

class LogAnalyticsClient : public AnalyticsClient {
public:
    void LogScreen(const std::string& screenName) override;
};
