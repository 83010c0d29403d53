#pragma once

namespace sandbox {

class Sandbox;

// Each group of endpoints lives in its own file and registers its paths here.
void RegisterClock(Sandbox& sandbox);        // clock.cpp
void RegisterDirectory(Sandbox& sandbox);    // directory.cpp
void RegisterQuotes(Sandbox& sandbox);       // quotes.cpp
void RegisterBrokers(Sandbox& sandbox);      // brokers.cpp
void RegisterPages(Sandbox& sandbox);        // pages.cpp
void RegisterControl(Sandbox& sandbox);      // control.cpp
void RegisterSchedule(Sandbox& sandbox);     // schedule_service.cpp
void RegisterMessaging(Sandbox& sandbox);    // messaging.cpp
void RegisterRowLinks(Sandbox& sandbox);     // row_links.cpp
void RegisterDisclosures(Sandbox& sandbox);  // disclosures.cpp
void RegisterVideos(Sandbox& sandbox);       // videos.cpp
void RegisterConverters(Sandbox& sandbox);   // converters.cpp

}  // namespace sandbox
