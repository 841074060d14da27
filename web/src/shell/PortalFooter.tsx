export function PortalFooter({ brandName }: { brandName: string }) {
  return (
    <footer className="border-t border-white/5 py-6 text-center text-xs text-slate-500 bg-[#080A0F]">
      <div className="max-w-7xl mx-auto px-4 flex flex-col sm:flex-row items-center justify-between gap-3">
        <div className="flex items-center space-x-2">
          <span className="font-bold text-slate-300">{brandName}</span>
          <span className="text-slate-600">·</span>
          <span>Ephemeral Friends Timezone &amp; Birthday Companion for Discord</span>
        </div>
        <div className="text-slate-400">Made by Tessmoor Works for friends across time zones.</div>
      </div>
    </footer>
  );
}
