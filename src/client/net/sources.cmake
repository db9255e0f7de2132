# Web requests, the HTTP packet client, the local socket server.
vesk_sources(
  GameSocketConn.cpp
  GameSocketServer.cpp
  HttpPacketServer.cpp
  WebRequestDaemon.cpp
  WebRequestWrapper.cpp
  WebUtils.cpp
)
