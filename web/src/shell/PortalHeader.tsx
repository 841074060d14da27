import { FileSpreadsheet, type LucideIcon, Radio, Sparkles, Users } from 'lucide-react';
import { useRef } from 'react';
import { BrandBlock } from './BrandBlock';
import type { PortalTab } from './page_query';
import { useHeaderRoom } from './use_header_room';

interface TabEntry {
  id: PortalTab;
  icon: LucideIcon;
  iconClass: string;
  label: string;
}

export const PORTAL_TABS: readonly TabEntry[] = [
  { id: 'hud-demo', icon: Radio, iconClass: 'w-4 h-4 text-emerald-400', label: 'Live Ghost HUD' },
  { id: 'claim-portal', icon: Sparkles, iconClass: 'w-4 h-4 text-amber-400', label: 'Friend Card' },
  { id: 'csv-import', icon: FileSpreadsheet, iconClass: 'w-4 h-4 text-blue-400', label: 'Roster Import' },
  { id: 'friends', icon: Users, iconClass: 'w-4 h-4 text-violet-400', label: 'Squad Directory' },
];

const TAB_BASE = 'flex items-center space-x-2 px-3.5 py-2 rounded-xl text-xs sm:text-sm font-semibold transition-all';
const TAB_ACTIVE = 'bg-gradient-to-r from-[#5865F2] to-[#38BDF8] text-white shadow-lg shadow-sky-500/25 border border-white/20';
const TAB_IDLE = 'text-slate-300 hover:text-white hover:bg-white/5';

export interface PortalHeaderProps {
  activeTab: PortalTab;
  onTabChange: (tab: PortalTab) => void;
  isLiveConnected: boolean;
  brandName?: string;
}

export function PortalHeader({ activeTab, onTabChange, isLiveConnected, brandName = 'Quorvant' }: PortalHeaderProps) {
  const header = useRef<HTMLElement>(null);
  useHeaderRoom(header);
  return (
    <header ref={header} className="border-b border-white/10 bg-[#0B0E14]/85 backdrop-blur-xl sticky top-0 z-50 transition-colors">
      <div className="max-w-7xl mx-auto px-4 sm:px-6 lg:px-8 h-16 flex items-center justify-between">
        <div className="flex items-center space-x-3">
          <BrandBlock brandName={brandName} size="md" compactOnPhones />
        </div>
        <nav className="flex items-center space-x-1 sm:space-x-2">
          {PORTAL_TABS.map(({ id, icon: Icon, iconClass, label }) => (
            <button
              key={id}
              type="button"
              className={`${TAB_BASE} ${activeTab === id ? TAB_ACTIVE : TAB_IDLE}`}
              aria-current={activeTab === id ? 'page' : undefined}
              // On a phone the four labels do not fit beside the brand: the icons stand alone there.
              aria-label={label}
              title={label}
              onClick={() => onTabChange(id)}
            >
              <Icon className={iconClass} aria-hidden="true" />
              <span className="hidden sm:inline">{label}</span>
            </button>
          ))}
        </nav>
        <div className="hidden lg:flex items-center space-x-2">
          <span className="flex items-center space-x-2 px-3 py-1 rounded-full bg-emerald-500/10 border border-emerald-500/20 text-xs text-emerald-400 font-medium">
            <span className="w-2 h-2 rounded-full bg-emerald-400 animate-pulse" />
            <span>{isLiveConnected ? 'Sync Bus Online' : 'Connecting...'}</span>
          </span>
        </div>
      </div>
    </header>
  );
}
