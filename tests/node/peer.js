// A channels client nobody here wrote (pusher-js) against the stand-in realtime server.
// Started by realtime_peer, which reads the lines this prints on stdout:
//   "subscribed"  both channels are subscribed (the private one through /broadcasting/auth)
//   "refused"     the stand-in's auth refused the channel it must refuse
//   "received"    the event triggered on the private channel arrived with its data
// Exits 0 once all three happened, 1 on any failure or after 15 seconds.
'use strict';

const Pusher = require('pusher-js');

const [apiOrigin, port, key, token] = process.argv.slice(2);
if (!apiOrigin || !port || !key || !token) {
  console.error('usage: node peer.js <api origin> <realtime port> <key> <token>');
  process.exit(2);
}

const fail = (message) => {
  console.error(`peer: ${message}`);
  process.exit(1);
};
setTimeout(() => fail('timed out'), 15000).unref();

const pusher = new Pusher(key, {
  cluster: 'standin',
  wsHost: '127.0.0.1',
  wsPort: Number(port),
  forceTLS: false,
  enabledTransports: ['ws'],
  disableStats: true,
  channelAuthorization: {
    endpoint: `${apiOrigin}/broadcasting/auth`,
    transport: 'ajax',
    headers: { Authorization: `Bearer ${token}` },
  },
});

pusher.connection.bind('error', (error) => {
  // The refused channel's auth answer is reported here too; only socket errors count.
  if (error && error.type === 'WebSocketError') fail(`socket error: ${JSON.stringify(error)}`);
});

const pending = new Set(['public-exchange-board', 'private-chat.7']);
const done = { subscribed: false, refused: false, received: false };
const finishIfDone = () => {
  if (done.subscribed && done.refused && done.received) {
    pusher.disconnect();
    process.exit(0);
  }
};

for (const name of pending) {
  const channel = pusher.subscribe(name);
  channel.bind('pusher:subscription_succeeded', () => {
    pending.delete(name);
    if (pending.size === 0) {
      done.subscribed = true;
      console.log('subscribed');
    }
  });
  channel.bind('pusher:subscription_error', (status) => fail(`${name} was refused: ${JSON.stringify(status)}`));
}

pusher.subscribe('private-chat.7').bind('message.sent', (data) => {
  if (!data || !data.message || data.message.body !== 'hello from the stand-in') {
    fail(`unexpected event data: ${JSON.stringify(data)}`);
  }
  done.received = true;
  console.log('received');
  finishIfDone();
});

pusher.subscribe('private-chat.666').bind('pusher:subscription_error', (error) => {
  if (!error || error.status !== 403) fail(`refusal without status 403: ${JSON.stringify(error)}`);
  done.refused = true;
  console.log('refused');
  finishIfDone();
});
