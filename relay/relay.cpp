/*
 * Start connects upstream synchronously, opens the listening ports, and then starts the upstream
 * link and the accept loops. Each packet from UpstreamLink reaches OnPacket, which shares one
 * RelayedPacket among all the attendees. Attendees enter and leave the attendees_ list through
 * Join and Leave, and their commands reach upstream only through OnCommand's checks.
 * OnUpstreamEnded and Stop both close the acceptors, settle every attendee and run the WhenEnded
 * callback at most once.
 */
#include "relay.h"

#include <boost/asio/connect.hpp>

#include "attendee.h"
#include "http_session.h"
#include "remote/rc_command.h"
#include "session_token.h"
#include "tcp_attendee.h"
#include "upstream_link.h"

namespace panecast_relay {

namespace asio = boost::asio;
using panecast_client::FrameType;

Relay::Relay(asio::io_context& io, const RelayOptions& options, FILE* log)
    : io_(io),
      options_(options),
      log_(log),
      files_(options.web_root),
      link_acceptor_(io),
      web_acceptor_(io) {}

Relay::~Relay() = default;

namespace {

// Each step runs only if the previous one succeeded. bound receives the port actually bound, which
// matters when port 0 lets the system choose.
bool Listen(Relay::tcp::acceptor& acceptor, const asio::ip::address& address, uint16_t port,
            uint16_t* bound, std::string* error) {
  boost::system::error_code e;
  const Relay::tcp::endpoint at(address, port);
  acceptor.open(at.protocol(), e);
  if (!e) acceptor.set_option(asio::socket_base::reuse_address(true), e);
  if (!e) acceptor.bind(at, e);
  if (!e) acceptor.listen(asio::socket_base::max_listen_connections, e);
  if (e) {
    *error = "cannot listen on " + address.to_string() + ":" + std::to_string(port) + ": " +
             e.message();
    return false;
  }
  *bound = acceptor.local_endpoint().port();
  return true;
}

}  // namespace

bool Relay::Start(std::string* error) {
  boost::system::error_code e;
  const asio::ip::address address = asio::ip::make_address(options_.listen, e);
  if (e) {
    *error = "cannot listen on '" + options_.listen + "': not an IP address";
    return false;
  }
  token_ = options_.token.empty() ? MakeSessionToken() : options_.token;
  relay_token_ = options_.relay_token.empty() ? MakeSessionToken() : options_.relay_token;
  // The relay token lets a connection's commands carry any id, so if it equalled the viewers'
  // token every viewer would have that power.
  if (relay_token_ == token_) {
    *error = "the relay token must differ from the viewers' token";
    return false;
  }

  // Resolving and connecting block here, before the io_context runs. A failure returns before any
  // port is opened.
  tcp::resolver resolver(io_);
  const auto found = resolver.resolve(options_.from_host, std::to_string(options_.from_port), e);
  tcp::socket socket(io_);
  if (!e) asio::connect(socket, found, e);
  if (e) {
    *error = "cannot connect to " + options_.from_host + ":" + std::to_string(options_.from_port) +
             ": " + e.message();
    return false;
  }
  // Nagle is turned off so that small frames such as key frame requests go out at once.
  socket.set_option(tcp::no_delay(true), e);

  if (!Listen(link_acceptor_, address, options_.port, &port_, error)) return false;
  if (options_.web && !Listen(web_acceptor_, address, options_.web_port, &web_port_, error))
    return false;

  // The upstream link starts only after every port is open, so a failed listen leaves nothing
  // running.
  upstream_ = std::make_shared<UpstreamLink>(*this, std::move(socket));
  upstream_->Start(options_.id, options_.upstream_token);
  AcceptLink();
  if (options_.web) AcceptWeb();
  return true;
}

void Relay::Stop() {
  boost::system::error_code ignored;
  link_acceptor_.close(ignored);
  web_acceptor_.close(ignored);
  if (upstream_) upstream_->Close();
  upstream_.reset();
  share_ended_ = true;
  // The list is copied because End calls Leave, which erases from attendees_ during the loop.
  const auto attendees = attendees_;
  for (const auto& a : attendees) a->End("the relay is stopping");
  Ended();
}

void Relay::AcceptLink() {
  link_acceptor_.async_accept([this](const boost::system::error_code& error, tcp::socket socket) {
    // An aborted or closed acceptor ends the loop, while other accept errors just skip to the next
    // accept.
    if (error == asio::error::operation_aborted || !link_acceptor_.is_open()) return;
    if (!error) {
      boost::system::error_code ignored;
      socket.set_option(tcp::no_delay(true), ignored);
      auto attendee = std::make_shared<TcpAttendee>(*this, NextNumber(), options_.queue_bytes,
                                                    std::move(socket));
      Join(attendee);
      attendee->Start();
    }
    AcceptLink();
  });
}

void Relay::AcceptWeb() {
  web_acceptor_.async_accept([this](const boost::system::error_code& error, tcp::socket socket) {
    if (error == asio::error::operation_aborted || !web_acceptor_.is_open()) return;
    if (!error) std::make_shared<HttpSession>(*this, std::move(socket))->Start();
    AcceptWeb();
  });
}

void Relay::Join(const std::shared_ptr<Attendee>& attendee) {
  attendees_.push_back(attendee);
  ++counters_.joined;
  ++counters_.attendees;
  Log("attendee " + std::to_string(attendee->number()) + " joined (" + attendee->kind() + ")");
  // A late joiner after the share ended gets nothing, and Finish closes it in good order.
  if (share_ended_) return attendee->Finish();
  // Difference frames mean nothing to a newcomer: it starts at the next key frame.
  RequestKeyFrame();
}

void Relay::Leave(const Attendee& attendee, const std::string& why, bool malformed) {
  // The attendee is found by address. If it is not listed, nothing is logged or counted.
  for (auto it = attendees_.begin(); it != attendees_.end(); ++it) {
    if (it->get() != &attendee) continue;
    Log("attendee " + std::to_string(attendee.number()) +
        (why.empty() ? " left" : " dropped: " + why));
    if (malformed) ++counters_.dropped_malformed;
    --counters_.attendees;
    attendees_.erase(it);
    return;
  }
}

void Relay::FellBehind(const Attendee& attendee) {
  ++counters_.fell_behind;
  Log("attendee " + std::to_string(attendee.number()) +
      " fell behind: it waits for the next key frame");
  RequestKeyFrame();
}

void Relay::RequestKeyFrame() {
  // One request stands for everyone waiting: any key frame starts them all.
  if (key_frame_requested_ || !upstream_) return;
  // The flag is set only if the send succeeded, so a failed send lets the next request try again.
  if (upstream_->Send(FrameType::kKeyFrameRequest, nullptr, 0)) {
    key_frame_requested_ = true;
    ++counters_.key_frame_requests;
  }
}

void Relay::OnPacket(const uint8_t* packet, uint32_t length) {
  ++counters_.packets;
  const bool starts_key_frame = watcher_.Observe(packet, length);
  // A key frame clears the flag, so a later laggard triggers a fresh request.
  if (starts_key_frame) key_frame_requested_ = false;
  if (attendees_.empty()) return;
  // One copy of the bytes, reference-counted, is shared by every attendee's queue.
  const auto shared = std::make_shared<const RelayedPacket>(packet, length);
  // Offering never ends an attendee on the spot, so the list stays as it is meanwhile.
  for (const auto& a : attendees_) a->Offer(shared, starts_key_frame);
}

CommandVerdict Relay::OnCommand(const Attendee& from, const uint8_t* command, size_t length) {
  panecast::RcCommand parsed;
  // The parsed size must equal the length, so trailing bytes make the command malformed.
  if (!panecast::ParseRcCommand(command, length, &parsed) || parsed.size() != length) {
    ++counters_.commands_dropped;
    return CommandVerdict::kMalformed;
  }
  const std::string& id = from.id();
  // An attendee bound to id A may send commands naming A, while a relay that showed the relay
  // token is bound for any id.
  const bool bound =
      from.speaks_for_others() ||
      (!id.empty() && parsed.IdEquals(reinterpret_cast<const uint8_t*>(id.data()), id.size()));
  const bool controls = bound && watcher_.IsController(parsed.id, parsed.id_length);
  // Even a bound controller's command is dropped once upstream is gone or refuses the frame.
  if (!controls || !upstream_ ||
      !upstream_->Send(FrameType::kCommand, command, static_cast<uint32_t>(length))) {
    ++counters_.commands_dropped;
    return CommandVerdict::kDropped;
  }
  ++counters_.commands_forwarded;
  return CommandVerdict::kForwarded;
}

void Relay::OnUpstreamEnded(const std::string& failure) {
  // An empty failure_ means the presenter ended the share in good order, and main maps that to
  // exit 0.
  failure_ = failure;
  Log(failure.empty() ? "the presenter ended the share" : failure);
  upstream_.reset();
  share_ended_ = true;
  boost::system::error_code ignored;
  link_acceptor_.close(ignored);
  web_acceptor_.close(ignored);
  const auto attendees = attendees_;
  // Finish rather than End lets each attendee receive what is already queued before closing.
  for (const auto& a : attendees) a->Finish();
  Ended();
}

void Relay::Ended() {
  if (!when_ended_) return;
  // The callback is moved out and cleared before the call, so it runs once even if it reenters.
  auto ended = std::move(when_ended_);
  when_ended_ = nullptr;
  ended();
}

void Relay::Log(const std::string& line) {
  if (!log_) return;
  // Flushing each line makes the log show events as they happen.
  std::fprintf(log_, "%s\n", line.c_str());
  std::fflush(log_);
}

}  // namespace panecast_relay
